"""Loopback servers that stall, for the HTTPS time-out game.
Usage: stall_server.py CERT KEY PORTFILE. Writes "TLS-PORT SILENT-PORT" to
PORTFILE: an HTTPS server, and a port that takes connections but never
answers a TLS handshake."""
import http.server
import os
import socket
import ssl
import sys
import time

# Longer than any time-out the game sets; the test kills the server anyway.
STALL_S = 60


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, length):
        self.send_response_only(200)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()

    def do_GET(self):
        if self.path == "/quick":
            self.head(5)
            self.wfile.write(b"quick")
        elif self.path == "/stall-response":
            time.sleep(STALL_S)
        elif self.path == "/stall-body":
            self.head(2000)
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            time.sleep(STALL_S)
        elif self.path.startswith("/trickle/"):
            # One byte every gap seconds: slow, but never idle for long.
            count, gap = self.path[9:].split("/")
            self.head(int(count))
            for _ in range(int(count)):
                self.wfile.write(b"t")
                self.wfile.flush()
                time.sleep(float(gap))
        else:
            self.send_error(400)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)

# Listening but never accepting: the kernel completes the TCP handshake and
# the client's hello waits unanswered.
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(16)

tmp = sys.argv[3] + ".tmp"
with open(tmp, "w") as f:
    f.write("%d %d" % (server.server_address[1], silent.getsockname()[1]))
os.rename(tmp, sys.argv[3])
server.serve_forever()
