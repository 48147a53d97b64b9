#!/usr/bin/env python3
"""Finds the text keys the code looks up and keeps the English table in step.

A key is a string literal of the form "family.item..." that a call passes to a
lookup; when the next argument is a string literal (or literals joined with
"+" or written side by side) it is the English text written in the code.

  l10n_keys.py list            keys with the English text found in the code
  l10n_keys.py sync            adds missing keys to en.json with that text
  l10n_keys.py check           prints keys used in the code but missing from en.json
  l10n_keys.py verify CODE     checks CODE.json against en.json: every key, same placeholders
"""
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC = os.path.join(ROOT, "src")
TABLES = os.path.join(SRC, "app", "services", "l10n")

KEY = re.compile(r"^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9_]+)+$")
# The families of text keys: this client's own ("mac.") and those shared with
# the other clients.
FAMILIES = {"mac", "common", "noteDetails", "quiz", "flashcard", "tasks", "settings", "home",
            "attachments", "crafts", "tags", "trash", "recording", "date", "notifications",
            "landing", "onboarding", "networkError", "createNote", "auth", "signIn", "error"}
STRING = re.compile(r'(?:u8|u|L)?"((?:[^"\\\n]|\\.)*)"')
OPEN_WRAPPER = re.compile(r"\s*(?:QStringLiteral|QLatin1String|QString::fromUtf8|u8?)\s*\(\s*")


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            if n == "u" and re.match(r"[0-9A-Fa-f]{4}", body[i + 2:i + 6]):
                out.append(chr(int(body[i + 2:i + 6], 16)))
                i += 6
                continue
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal_at(text, pos):
    """Reads one argument made of string literals from pos: returns (value, end) or None."""
    parts = []
    p = pos
    while True:
        m = re.compile(r"\s*(?:(?:QStringLiteral|QLatin1String|QString::fromUtf8)\s*\(\s*)?").match(text, p)
        q = m.end()
        wrapped = m.group(0).strip() != ""
        s = STRING.match(text, q)
        if not s:
            return (("".join(parts)), p) if parts else None
        parts.append(unescape(s.group(1)))
        p = s.end()
        if wrapped:
            close = re.compile(r"\s*\)").match(text, p)
            if close:
                p = close.end()
        joiner = re.compile(r"\s*\+?\s*(?=(?:QStringLiteral\s*\(\s*)?\")").match(text, p)
        if joiner and joiner.end() > p or (joiner and text[p:p + 1] == '"'):
            p = joiner.end()
            continue
        nxt = re.compile(r'\s*(?:\+\s*)?(?:QStringLiteral\s*\(\s*)?"').match(text, p)
        if nxt:
            continue
        return "".join(parts), p


def source_files():
    for base, dirs, files in os.walk(SRC):
        for f in files:
            if f.endswith((".cpp", ".h", ".qml", ".js")):
                yield os.path.join(base, f)


def scan():
    """{key: {"default": text or None, "places": [...]}}"""
    found = {}
    for path in source_files():
        text = open(path, encoding="utf-8").read()
        for m in STRING.finditer(text):
            key = m.group(1)
            if not KEY.match(key) or key.split(".")[0] not in FAMILIES:
                continue
            before = text[max(0, m.start() - 40):m.start()]
            context = re.sub(r"(?:QStringLiteral|QLatin1String)\s*\(\s*$", "", before)
            if not re.search(r"[(,{?:]\s*$", context):
                continue
            if re.search(r"objectName\s*:\s*$", before):
                continue
            line_start = text.rfind("\n", 0, m.start()) + 1
            if text[line_start:m.start()].lstrip().startswith(("//", "*", "/*")):
                continue
            p = m.end()
            close = re.compile(r"\s*\)").match(text, p)
            if close and re.search(r"(QStringLiteral|QLatin1String)\s*\(\s*$", before):
                p = close.end()
            default = None
            comma = re.compile(r"\s*,").match(text, p)
            if comma:
                got = literal_at(text, comma.end())
                if got and got[0]:
                    default = got[0]
            entry = found.setdefault(key, {"default": None, "defaults": set(), "places": []})
            if default is not None:
                entry["defaults"].add(default)
                entry["default"] = entry["default"] or default
            line = text.count("\n", 0, m.start()) + 1
            entry["places"].append(f"{os.path.relpath(path, ROOT)}:{line}")
    return found


def load(code):
    with open(os.path.join(TABLES, code + ".json"), encoding="utf-8") as f:
        return json.load(f)


PLACEHOLDER = re.compile(r"%(?:(\d+)\$)?[-0+ #]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|L|z|j|t)?([@dDiuUxXfFeEgGsSc%])")
KIND = {"@": "text", "s": "text", "S": "text", "f": "decimal", "F": "decimal", "e": "decimal",
        "E": "decimal", "g": "decimal", "G": "decimal", "c": "char"}


def placeholders(text):
    """{argument position: kind} of a printf-style pattern ("%%" is no argument)."""
    out, next_position = {}, 1
    for m in PLACEHOLDER.finditer(text):
        if m.group(2) == "%":
            continue
        position = int(m.group(1)) if m.group(1) else next_position
        next_position = position + 1
        out[position] = KIND.get(m.group(2), "integer")
    return out


def verify(code):
    en, table = load("en"), load(code)
    problems = []
    for key, english in en.items():
        if key not in table or not str(table[key]).strip():
            problems.append(f"missing: {key}")
        elif placeholders(english) != placeholders(table[key]):
            problems.append(f"placeholders differ: {key}: {english!r} -> {table[key]!r}")
    for key in table:
        if key not in en:
            problems.append(f"not in English: {key}")
    return problems


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "list"
    found = scan()
    en = load("en")
    if mode == "list":
        for key in sorted(found):
            e = found[key]
            print(key, "=>", repr(e["default"]), "" if len(e["defaults"]) <= 1 else f"  [{len(e['defaults'])} different texts]")
    elif mode == "check":
        for key in sorted(found):
            if key not in en:
                print(key, found[key]["default"] is not None, found[key]["places"][0])
    elif mode == "verify":
        problems = verify(sys.argv[2])
        print("\n".join(problems) if problems else "ok")
        sys.exit(1 if problems else 0)
    elif mode == "sync":
        added = 0
        for key in sorted(found):
            e = found[key]
            if key not in en and e["default"] is not None:
                en[key] = e["default"]
                added += 1
        with open(os.path.join(TABLES, "en.json"), "w", encoding="utf-8") as f:
            json.dump(dict(sorted(en.items())), f, ensure_ascii=False, indent=4)
            f.write("\n")
        print("added", added)


if __name__ == "__main__":
    main()
