#!/usr/bin/env python3
"""Fails when a test of the build has no time limit.
   ctest --test-dir BUILD --show-only=json-v1 | scripts/check-test-limits.py"""
import json
import sys

tests = json.load(sys.stdin).get("tests", [])
unbounded = [t["name"] for t in tests
             if not any(p.get("name") == "TIMEOUT" and float(p.get("value", 0)) > 0
                        for p in t.get("properties", []))]
if not tests:
    sys.exit("check-test-limits: no tests listed")
if unbounded:
    print("tests without a time limit (TIMEOUT):", *unbounded[:20], sep="\n  ")
    sys.exit(1)
print(f"every one of {len(tests)} tests has a time limit")
