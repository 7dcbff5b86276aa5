"""Command line: load a schema description, run its checks, write the generated C++."""
from __future__ import annotations

import argparse
import hashlib
import os
import sys
import tempfile

from . import checks, contentmodel, emit_cpp, loader


def _digest(schema, root_dir: str) -> str:
    h = hashlib.sha256()
    for rel in schema.sources:
        with open(os.path.join(root_dir, rel), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def _write_if_changed(path: str, text: str) -> bool:
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    directory = os.path.dirname(path)
    os.makedirs(directory, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=directory, prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)
    return True


def generate(data: str, shards: int, header_dir: str):
    """(schema, {file name: text}); raises on a bad description or a failed check."""
    root_dir = os.path.dirname(os.path.abspath(data))
    schema = loader.load(data, root_dir)
    failures = checks.run(schema)
    if failures:
        raise checks.CheckError("\n".join(failures))
    return schema, emit_cpp.emit_all(schema, _digest(schema, root_dir), shards, header_dir)


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(prog="parsergen", description="Generates a table-driven SAX schema parser.")
    ap.add_argument("--data", required=True, help="top schema description (.def)")
    ap.add_argument("--out", help="output folder")
    ap.add_argument("--shards", type=int, default=8, help="number of handler translation units")
    ap.add_argument("--header-dir", default="", help="include path of the generated files")
    ap.add_argument("--check", action="store_true", help="only load and check the description")
    args = ap.parse_args(argv)
    try:
        schema, files = generate(args.data, args.shards, args.header_dir)
    except (loader.DefError, checks.CheckError, contentmodel.ModelError, ValueError) as e:
        print(f"parsergen: {e}", file=sys.stderr)
        return 1
    if args.check:
        print(f"parsergen: {schema.prefix}: {len(schema.types)} types, all checks passed")
        return 0
    if not args.out:
        print("parsergen: --out is required unless --check is given", file=sys.stderr)
        return 2
    changed = sum(_write_if_changed(os.path.join(args.out, name), text) for name, text in sorted(files.items()))
    print(f"parsergen: {schema.prefix}: {len(files)} files, {changed} changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
