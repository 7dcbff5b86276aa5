#!/usr/bin/env python3
"""Entry point: python3 tools/parsergen/parsergen.py --data <file.def> --out <dir>."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from parsergen.main import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
