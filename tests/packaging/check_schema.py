#!/usr/bin/env python3
"""Checks the configuration schema with a JSON Schema validator and against dravik's reader.

Every document is given to both: a document that should pass must satisfy the schema and be read
by `dravik json-to-flags`; one that should fail must break the schema and be refused by dravik.
Besides the documents named on the command line, every member of every group is tried with a value
of its type (all members of a group at once) and with values of a wrong type (one at a time), so a
member whose key or type in the schema differs from what dravik reads shows up by name.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("python module jsonschema not found: install the Debian package python3-jsonschema")


def types_of(member):
    kinds = member.get("type", [])
    if isinstance(kinds, str):
        kinds = [kinds]
    return [k for k in kinds if k != "null"]


def record_fields(member):
    return list(member["items"].get("properties", {}))


def good_value(member):
    kind = types_of(member)[0]
    if "enum" in member:
        return next(v for v in member["enum"] if v is not None)
    if kind == "array":
        if types_of(member["items"]) == ["object"]:
            return [{field: "v" for field in record_fields(member)}, {}]
        return ["a", None]
    return {"boolean": True, "string": "x", "integer": -3, "number": 0.5}[kind]


def bad_values(member):
    kind = types_of(member)[0]
    if kind == "array":
        if types_of(member["items"]) == ["object"]:
            return ["a", [5]] + [[{field: 5}] for field in record_fields(member)]
        return ["a", ["a", 1]]
    return {
        "boolean": ["true", 1],
        "string": [1, False],
        "integer": [1.5, 2**63, "1"],
        "number": ["0.5", True],
    }[kind]


class Checker:
    def __init__(self, schema, dravik):
        jsonschema.Draft202012Validator.check_schema(schema)
        self.validator = jsonschema.Draft202012Validator(schema)
        self.dravik = dravik
        self.cases = []

    def add(self, name, text, should_pass):
        self.cases.append((name, text, should_pass))

    def members(self, schema):
        for group_key, group in schema["properties"].items():
            members = group["properties"]
            every = {key: good_value(member) for key, member in members.items()}
            self.add(f"every member of {group_key} set", json.dumps({group_key: every}), True)
            nulls = {key: None for key in members}
            self.add(f"every member of {group_key} null", json.dumps({group_key: nulls}), True)
            self.add(f"{group_key} as a list", json.dumps({group_key: []}), False)
            for key, member in members.items():
                for bad in bad_values(member):
                    doc = json.dumps({group_key: {key: bad}})
                    self.add(f"{group_key}.{key} = {json.dumps(bad)}", doc, False)

    def check(self, case):
        name, text, should_pass = case
        problems = []
        errors = list(self.validator.iter_errors(json.loads(text)))
        run = subprocess.run([self.dravik, "json-to-flags"], input=text.encode(), capture_output=True)
        if should_pass and errors:
            problems.append(f"{name}: the schema refuses it: {errors[0].message}")
        if not should_pass and not errors:
            problems.append(f"{name}: the schema accepts it")
        if should_pass and run.returncode != 0:
            problems.append(f"{name}: dravik refuses it: {run.stderr.decode(errors='replace').strip()}")
        if not should_pass and run.returncode != 1:
            problems.append(f"{name}: dravik exits with {run.returncode} instead of 1")
        return problems

    def run(self):
        # Hundreds of short runs of dravik; in parallel they take a fraction of the time.
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            return [problem for problems in pool.map(self.check, self.cases) for problem in problems]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--schema", required=True)
    parser.add_argument("--dravik", required=True)
    parser.add_argument("--valid", nargs="*", default=[])
    parser.add_argument("--invalid", nargs="*", default=[])
    args = parser.parse_args()

    with open(args.schema, encoding="utf-8") as f:
        schema = json.load(f)
    checker = Checker(schema, args.dravik)
    for path, should_pass in [(p, True) for p in args.valid] + [(p, False) for p in args.invalid]:
        with open(path, encoding="utf-8") as f:
            checker.add(path, f.read(), should_pass)
    checker.members(schema)

    failures = checker.run()
    for failure in failures:
        print(failure)
    print(f"{len(checker.cases)} documents, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
