#!/usr/bin/env python3
"""A model library on this machine, for the module's download: a start page with one
model, whose archive holds DOCUMENT as models/model.dae. It listens on 127.0.0.1 only;
the settings line that points the module at it is host=127.0.0.1:PORT. It returns once it
listens, and serves on in the background until it is killed: its one line of output,
"serving on 127.0.0.1:PORT, process PID", tells both.

    scripts/serve-library.py DOCUMENT.dae [PORT]

PORT 0 takes a free port; the default is 8642.
"""
import http.server
import io
import os
import pathlib
import sys
import urllib.parse
import zipfile

START = "/3dwarehouse/"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    document = pathlib.Path(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8642
    if not document.is_file():
        sys.exit(f"serve-library.py: no document {document}")
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(document, "models/model.dae")
    archive = packed.getvalue()
    name = urllib.parse.quote_plus(document.stem)

    class Library(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            here = f"http://127.0.0.1:{self.server.server_port}"
            # The page's link names the model; the module asks for its archive as rtyp=zs.
            if self.path.startswith(START):
                link = f"skp:getKmz@{here}/dl?rtyp=k&fn={name}&ctyp=k"
                self.answer("text/html", f'<html><body><a href="{link}">{document.stem}</a></body></html>'.encode())
            elif self.path == f"/dl?rtyp=zs&fn={name}&ctyp=k":
                self.answer("application/zip", archive)
            else:
                self.send_error(404)

        def answer(self, kind, body):
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Library)
    except OSError as e:
        sys.exit(f"serve-library.py: cannot listen on 127.0.0.1:{port}: {e.strerror}")
    # Listening before the caller goes on, so a download right after it finds the library.
    child = os.fork()
    if child:
        print(f"serving on 127.0.0.1:{server.server_port}, process {child}", flush=True)
        os._exit(0)
    os.setsid()
    quiet = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(quiet, fd)
    server.serve_forever()


if __name__ == "__main__":
    main()
