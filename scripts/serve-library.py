#!/usr/bin/env python3
"""A model library on this machine, for the module's download: a start page with one
model, whose archive holds DOCUMENT as models/model.dae. It listens on 127.0.0.1 only,
until it is stopped; the settings line that points the module at it is host=127.0.0.1:PORT.

    scripts/serve-library.py DOCUMENT.dae [PORT]

PORT 0 takes a free port. The first line written is "serving on 127.0.0.1:PORT".
"""
import http.server
import io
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

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Library)
    print(f"serving on 127.0.0.1:{server.server_port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
