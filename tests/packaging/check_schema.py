#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks both configuration schemas with a JSON Schema validator, against dravik's reader and
against dravik-args --strict.

Every document is given to all of them. The schema must accept exactly what `dravik json-to-flags`
reads. The strict schema must accept exactly what the schema accepts and `dravik-args --strict`
takes without an unknown key, except for keys that differ from a known key only in case, which only
the strict schema refuses. Besides the documents named on the command line, every member of every
group is tried with a value of its type (all members of a group at once), with values of a wrong
type (one at a time), and next to an unknown key in its own object and spelled in capitals, so a
member whose key or type in a schema differs from what dravik reads shows up by name. Where the
strict schema states a rule of yt-dlp's on a member's value (a least number, a pattern), a value
that breaks it must be refused by the strict schema and by dravik-args --strict with validation,
and taken by the schema and dravik.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("python module jsonschema not found: install the Debian package python3-jsonschema")
    sys.exit(77)


def types_of(member):
    kinds = member.get("type", [])
    if isinstance(kinds, str):
        kinds = [kinds]
    return [k for k in kinds if k != "null"]


def record_fields(member):
    return list(member["items"].get("properties", {}))


# Texts tried in turn where the strict schema gives a member a pattern.
PATTERN_CANDIDATES = ["x", "mp4", "srt"]


def good_value(member):
    kind = types_of(member)[0]
    if "enum" in member:
        return next(v for v in member["enum"] if v is not None)
    if kind == "array":
        if types_of(member["items"]) == ["object"]:
            return [{field: "v" for field in record_fields(member)}, {}]
        return ["a", None]
    if kind == "string" and "pattern" in member:
        return next(t for t in PATTERN_CANDIDATES if re.search(member["pattern"], t))
    if kind == "integer" and "minimum" in member:
        return max(-3, member["minimum"])
    return {"boolean": True, "string": "x", "integer": -3, "number": 0.5}[kind]


def rule_breaking_value(member, strict_member):
    """A value of the right type that breaks a rule of yt-dlp's that only the strict schema states,
    or None."""
    kind = types_of(member)[0]
    if kind == "string" and "pattern" in strict_member and "pattern" not in member:
        return next(t for t in PATTERN_CANDIDATES if not re.search(strict_member["pattern"], t))
    if "minimum" in strict_member and strict_member["minimum"] != member.get("minimum"):
        return strict_member["minimum"] - 1 if kind == "integer" else strict_member["minimum"] - 0.5
    return None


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
    def __init__(self, schema, strict_schema, dravik, dravik_args):
        for s in (schema, strict_schema):
            jsonschema.Draft202012Validator.check_schema(s)
        self.validator = jsonschema.Draft202012Validator(schema)
        self.strict_schema = strict_schema
        self.strict_validator = jsonschema.Draft202012Validator(strict_schema)
        self.dravik = dravik
        self.dravik_args = dravik_args
        self.cases = []

    # should_pass: what the schema and dravik say; strict_pass: what the strict schema says, or None
    # where only its agreement with dravik-args counts; case_only: the document's only keys that the
    # strict schema does not know are known keys in other case.
    # validate: dravik-args checks the values too, as it does without --no-validate.
    def add(self, name, text, should_pass, strict_pass=None, case_only=False, validate=False):
        self.cases.append((name, text, should_pass, strict_pass, case_only, validate))

    def members(self, schema, strict_schema):
        for group_key, group in schema["properties"].items():
            if group_key == "$schema":
                continue
            members = group["properties"]
            strict_members = strict_schema["properties"][group_key]["properties"]
            every = {key: good_value(strict_members[key]) for key in members}
            self.add(f"every member of {group_key} set", json.dumps({group_key: every}), True, True)
            nulls = {key: None for key in members}
            self.add(f"every member of {group_key} null", json.dumps({group_key: nulls}), True, True)
            self.add(f"{group_key} as a list", json.dumps({group_key: []}), False, False)
            first_key, first = next(iter(members.items()))
            self.add(f"{group_key} with an unknown key",
                     json.dumps({group_key: {first_key: good_value(first), "unknown": 1}}), True, False)
            self.add(f"{group_key} in capitals", json.dumps({group_key.upper(): {first_key.upper(): good_value(first)}}),
                     True, False, case_only=True)
            for key, member in members.items():
                breaking = rule_breaking_value(member, strict_members[key])
                if breaking is not None:
                    self.add(f"{group_key}.{key} = {json.dumps(breaking)} against yt-dlp's rule",
                             json.dumps({group_key: {key: breaking}}), True, False, validate=True)
                for bad in bad_values(member):
                    doc = json.dumps({group_key: {key: bad}})
                    self.add(f"{group_key}.{key} = {json.dumps(bad)}", doc, False, False)
                if types_of(member) == ["array"] and types_of(member["items"]) == ["object"]:
                    element = {field: "v" for field in record_fields(member)}
                    element["unknown"] = "v"
                    self.add(f"{group_key}.{key} with an unknown field", json.dumps({group_key: {key: [element]}}),
                             True, False)
        self.add("an unknown group", json.dumps({"unknown": {}}), True, False)
        self.add("$schema at the top", json.dumps({"$schema": "x", "general": {}}), True, True)

    def check(self, case):
        name, text, should_pass, strict_pass, case_only, validate = case
        problems = []
        document = json.loads(text)
        errors = list(self.validator.iter_errors(document))
        strict_errors = list(self.strict_validator.iter_errors(document))
        run = subprocess.run([self.dravik, "json-to-flags"], input=text.encode(), capture_output=True)
        args = subprocess.run([self.dravik_args, "--strict", *([] if validate else ["--no-validate"])],
                              input=text.encode(), capture_output=True)
        if should_pass and errors:
            problems.append(f"{name}: the schema refuses it: {errors[0].message}")
        if not should_pass and not errors:
            problems.append(f"{name}: the schema accepts it")
        if should_pass and run.returncode != 0:
            problems.append(f"{name}: dravik refuses it: {run.stderr.decode(errors='replace').strip()}")
        if not should_pass and run.returncode != 1:
            problems.append(f"{name}: dravik exits with {run.returncode} instead of 1")

        strict_pass_got = not strict_errors
        if strict_pass is not None and strict_pass_got != strict_pass:
            problems.append(f"{name}: the strict schema " +
                            (f"refuses it: {strict_errors[0].message}" if strict_errors else "accepts it"))
        # dravik-args --strict takes what the strict schema takes, and keys in other case besides.
        if (args.returncode == 0) != (strict_pass_got or (case_only and should_pass)):
            problems.append(f"{name}: the strict schema " + ("refuses" if strict_errors else "accepts") +
                            f" it, dravik-args --strict exits with {args.returncode}: " +
                            args.stderr.decode(errors="replace").strip())
        return problems

    def run(self):
        # Hundreds of short runs of dravik; in parallel they take a fraction of the time.
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            return [problem for problems in pool.map(self.check, self.cases) for problem in problems]


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--schema", required=True)
    parser.add_argument("--strict-schema", required=True)
    parser.add_argument("--dravik", required=True)
    parser.add_argument("--dravik-args", required=True)
    parser.add_argument("--valid", nargs="*", default=[])
    parser.add_argument("--strict-valid", nargs="*", default=[], help="valid documents the strict schema accepts")
    parser.add_argument("--invalid", nargs="*", default=[])
    args = parser.parse_args()

    schema = load(args.schema)
    checker = Checker(schema, load(args.strict_schema), args.dravik, args.dravik_args)
    documents = ([(p, True, None) for p in args.valid] + [(p, True, True) for p in args.strict_valid] +
                 [(p, False, False) for p in args.invalid])
    for path, should_pass, strict_pass in documents:
        with open(path, encoding="utf-8") as f:
            checker.add(path, f.read(), should_pass, strict_pass)
    checker.members(schema, checker.strict_schema)

    failures = checker.run()
    for failure in failures:
        print(failure)
    print(f"{len(checker.cases)} documents, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
