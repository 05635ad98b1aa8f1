"""A small HTTPS server on loopback for the HTTPS service's test game.
Usage: server.py CERT KEY PORTFILE. Writes its port to PORTFILE."""
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        body = body.encode() if isinstance(body, str) else body
        # Only the fields named here: no Server or Date.
        self.send_response_only(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        port = self.server.server_address[1]
        if path == "/echo":
            lines = "".join("%s: %s\n" % (k, v) for k, v in sorted(self.headers.items()))
            self.reply(200, lines, [("Content-Type", "text/plain")])
        elif path == "/status/404":
            self.reply(404, "missing", [("Content-Type", "text/plain")])
        elif path == "/redirect-http":
            self.reply(302, "", [("Location", "http://127.0.0.1:%d/echo" % port)])
        elif path == "/redirect-https":
            self.reply(302, "", [("Location", "/echo"), ("X-Hop", "first")])
        elif path.startswith("/bytes/"):
            self.reply(200, b"x" * int(path[7:]), [("Content-Type", "application/octet-stream")])
        elif path == "/dup":
            self.reply(200, "", [("X-Dup", "a"), ("X-Dup", "b")])
        elif path == "/slow":
            time.sleep(0.4)
            self.reply(200, "slow", [("Content-Type", "text/plain")])
        else:
            self.reply(400, "unknown")


class Server(http.server.ThreadingHTTPServer):
    # Room for a burst of connections (the benchmark opens a hundred at once).
    request_queue_size = 256


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
tmp = sys.argv[3] + ".tmp"
with open(tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.rename(tmp, sys.argv[3])
server.serve_forever()
