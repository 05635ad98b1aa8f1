#!/usr/bin/env python3
"""Fails when engine code changes GL state that gathered draws depend on
without going through the OpenGL state layer.

The layer (engine/modules/graphics/opengl/OpenGL.* and DrawBatch.*) sends what
is gathered before such a change, and keeps its record of the state true; a
raw call elsewhere would do neither, and a hand-sent flush of the gathered
draws (flushBatch) would split the rule over two owners. Reads every code
file under engine/ (the in-tree libraries aside) and platform/, and reports
each raw call of the functions below, by file and line. A tree without the layer proves nothing
and fails too.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
LAYER = {
	"engine/modules/graphics/opengl/OpenGL.cpp",
	"engine/modules/graphics/opengl/OpenGL.h",
	"engine/modules/graphics/opengl/DrawBatch.cpp",
	"engine/modules/graphics/opengl/DrawBatch.h",
}
# Program, textures and units, viewport and scissor, framebuffers, vertex
# arrays and their pointers, the array and element buffers bound, the
# constant attributes, point size, desktop GL's matrices, capabilities,
# blending, colour mask, stencil and polygon mode: the state the layer owns;
# the draws, before which it sends the constant colour; uniforms, which it
# sets after sending the draws gathered for their program; and texture and
# buffer writes, clears, reads and copies of framebuffers and their
# attachments, before which it sends the draws that would see them.
CALLS = [
	"glUseProgram", "glBindTexture", "glActiveTexture", "glViewport", "glScissor", "glBindFramebuffer",
	"glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttribPointer", "glVertexAttrib4f",
	"glVertexAttrib4fv", "glPointSize", "glMatrixMode", "glLoadMatrixf", "glDrawArrays", "glDrawElements",
	"glEnable", "glDisable", "glBlendEquation", "glBlendFunc", "glBlendFuncSeparate", "glColorMask",
	"glStencilFunc", "glStencilOp", "glPolygonMode", "glReadPixels", "glBufferData", "glBufferSubData",
	"glFlushMappedBufferRange", "glFinish", "glFramebufferTexture2D", "glFramebufferRenderbuffer", "glDrawBuffer",
	"glDrawBuffers", "glBindBuffer",
]
# Families, by prefix: uniforms, texture parameters, uploads and copies,
# mipmaps, clears, buffer maps, framebuffer blits, resolves and discards.
FAMILIES = [
	"glUniform", "glTexParameter", "glTexImage", "glTexSubImage", "glTexStorage", "glCompressedTex", "glCopyTex",
	"glGenerateMipmap", "glClear", "glMap", "glUnmap", "glBlitFramebuffer", "glResolveMultisampleFramebuffer",
	"glInvalidateFramebuffer", "glInvalidateSubFramebuffer", "glDiscardFramebuffer",
]
# The layer's own sending of what is gathered: when it goes out is the
# layer's rule; a draw elsewhere says what it is about to do instead.
LAYER_CALLS = ["flushBatch"]
call = re.compile(r"\b(" + "|".join(CALLS + LAYER_CALLS) + "|" + "|".join(f + r"\w*" for f in FAMILIES) + r")\s*\(")
comment = re.compile(r"//.*$")
CODE = (".h", ".hpp", ".cpp", ".c")

faults = []
layer = 0
for top in ("engine", "platform"):
	for folder, dirs, files in os.walk(os.path.join(root, top)):
		rel = os.path.relpath(folder, root)
		if rel == os.path.join("engine", "libraries"):
			dirs[:] = []
			continue
		dirs.sort()
		for name in sorted(files):
			if not name.endswith(CODE):
				continue
			path = os.path.join(rel, name)
			if path in LAYER:
				layer += 1
				continue
			with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
				for number, line in enumerate(f, 1):
					for m in call.finditer(comment.sub("", line)):
						faults.append("%s:%d: %s outside the OpenGL state layer" % (path, number, m.group(1)))

if layer == 0:
	print("no OpenGL state layer found under %s" % root)
	sys.exit(1)
for fault in faults:
	print(fault)
sys.exit(1 if faults else 0)
