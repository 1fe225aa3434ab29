#!/usr/bin/env python3
"""Turns the per-locale text files (app/i18n/texts/<locale>.json) into C++ at build time.

Usage: generate_texts.py OUT_DIR EN_JSON VI_JSON

Writes OUT_DIR/i18n_generated/text_namespaces.h (one class per namespace with a member per key),
text_namespaces.cpp (the members) and texts_data.cpp (the key list and both locales' texts).
Refuses data that the program could not serve correctly: both files must hold the same keys with
the same kinds and parameter names, texts hold no line break, tab or brace outside their
placeholders, and every placeholder names one of its key's parameters.
"""

import json
import re
import sys
import unicodedata
from pathlib import Path

# Namespaces with typed members, in the order of the table's members.
NAMESPACES = [
    "cart", "common", "crm", "inventory", "kds", "main", "onboarding", "payment", "payout",
    "posOrder", "servingOrder", "setting", "shift", "shiftManagement", "table", "tableOrder",
]
# Reached only through the flat lookup.
FLAT_ONLY = ["comingSoon"]
KINDS = ["text", "params", "plural", "context"]
PLURAL_FORMS = ["zero", "one", "other"]
# The values of StatusContext, in declaration order.
CONTEXT_VALUES = ["active", "inactive"]

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq emit signals slots
""".split())

KEY_RE = re.compile(r"^[a-z][A-Za-z0-9]*\.[a-z][A-Za-z0-9]*$")
PLACEHOLDER_RE = re.compile(r"\{([A-Za-z0-9_]*)\}")


class DataError(Exception):
    pass


def texts_of(entry):
    if entry["kind"] in ("text", "params"):
        return [entry["text"]]
    return list(entry["forms"].values())


def check_text(where, text, params):
    if not isinstance(text, str):
        raise DataError(f"{where}: the text is not a string")
    if unicodedata.normalize("NFC", text) != text:
        raise DataError(f"{where}: the text is not in NFC")
    if "\n" in text or "\r" in text or "\t" in text:
        raise DataError(f"{where}: the text holds a line break or tab")
    names = PLACEHOLDER_RE.findall(text)
    rest = PLACEHOLDER_RE.sub("", text)
    if "{" in rest or "}" in rest:
        raise DataError(f"{where}: the text holds a brace outside a placeholder")
    for name in names:
        if name not in params:
            raise DataError(f"{where}: placeholder {{{name}}} is not a parameter of the key")


def load(path, locale):
    data = json.loads(Path(path).read_text(encoding="utf-8"))
    if data.get("locale") != locale:
        raise DataError(f"{path}: expected locale {locale!r}")
    entries = {}
    order = []
    for entry in data["entries"]:
        key = entry.get("key", "")
        where = f"{path}: {key}"
        if not KEY_RE.match(key):
            raise DataError(f"{where}: not a flat key of the form namespace.key")
        if key in entries:
            raise DataError(f"{where}: duplicate key")
        ns = key.split(".")[0]
        if ns not in NAMESPACES and ns not in FLAT_ONLY:
            raise DataError(f"{where}: unknown namespace")
        kind = entry.get("kind")
        if kind not in KINDS:
            raise DataError(f"{where}: unknown kind {kind!r}")
        params = entry.get("params", [])
        if (kind == "text") != (not params):
            raise DataError(f"{where}: a plain text has no parameters, the other kinds have some")
        if len(set(params)) != len(params) or not all(re.match(r"^[a-z][A-Za-z0-9]*$", p) for p in params):
            raise DataError(f"{where}: bad parameter names")
        if kind in ("text", "params"):
            if "forms" in entry or "text" not in entry:
                raise DataError(f"{where}: a {kind} entry has a text and no forms")
        else:
            forms = entry.get("forms")
            if not isinstance(forms, dict) or "text" in entry:
                raise DataError(f"{where}: a {kind} entry has forms and no text")
            if kind == "plural":
                if "n" not in params or "other" not in forms or not set(forms) <= set(PLURAL_FORMS):
                    raise DataError(f"{where}: a plural needs the parameter n and an other form")
            else:
                if params != ["context"] or list(forms) != CONTEXT_VALUES:
                    raise DataError(f"{where}: a context text takes `context` and has a text per value")
        for text in texts_of(entry):
            check_text(where, text, params)
        entries[key] = entry
        order.append(key)
    return entries, order


def cpp_string(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'u"' + "".join(out) + '"'


def upper_first(name):
    return name[0].upper() + name[1:]


def member_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def class_name(ns):
    return upper_first(ns) + "Texts"


def arg_type(param):
    if param == "n":
        return "TextNumber"
    if param == "context":
        return "StatusContext"
    return "TextArg"


def generate(out_dir, en_path, vi_path):
    en, en_order = load(en_path, "en")
    vi, vi_order = load(vi_path, "vi")
    if set(en) != set(vi):
        only_en = sorted(set(en) - set(vi))
        only_vi = sorted(set(vi) - set(en))
        raise DataError(f"the key sets differ: only English {only_en[:5]}, only Vietnamese {only_vi[:5]}")
    for key in en_order:
        if en[key]["kind"] != vi[key]["kind"] or en[key].get("params", []) != vi[key].get("params", []):
            raise DataError(f"{key}: kind or parameters differ between the locales")
        if en[key]["kind"] == "context" and list(en[key]["forms"]) != list(vi[key]["forms"]):
            raise DataError(f"{key}: context values differ between the locales")
    ids = {key: i for i, key in enumerate(en_order)}

    gen = Path(out_dir) / "i18n_generated"
    gen.mkdir(parents=True, exist_ok=True)

    # --- texts_data.cpp
    d = []
    d.append("// Generated from app/i18n/texts/*.json by scripts/generate_texts.py; do not edit.")
    d.append('#include "app/i18n/text_catalog.h"\n')
    d.append("namespace zelmora::i18n_detail {\nnamespace {\n")
    for key in en_order:
        params = en[key].get("params", [])
        if params:
            d.append(f"constexpr const char16_t* kParams{ids[key]}[] = {{" +
                     ", ".join(cpp_string(p) for p in params) + "};")
    d.append("\nconstexpr KeyInfo kKeyList[] = {")
    for key in en_order:
        params = en[key].get("params", [])
        plist = f"kParams{ids[key]}" if params else "nullptr"
        d.append(f"    {{{cpp_string(key)}, EntryKind::{en[key]['kind']}, {plist}, {len(params)}}},")
    d.append("};\n")

    def texts_array(name, table):
        d.append(f"constexpr EntryTexts {name}[] = {{")
        for key in en_order:
            entry = table[key]
            if entry["kind"] in ("text", "params"):
                forms = [entry["text"], None, None]
            elif entry["kind"] == "plural":
                forms = [entry["forms"].get(f) for f in PLURAL_FORMS]
            else:
                forms = [entry["forms"].get(v) for v in CONTEXT_VALUES] + [None]
            d.append("    {{" + ", ".join(cpp_string(f) if f is not None else "nullptr" for f in forms) + "}},")
        d.append("};\n")

    texts_array("kEnglish", en)
    texts_array("kVietnamese", vi)
    d.append("constexpr int kEnglishOrder[] = {" + ", ".join(str(ids[k]) for k in en_order) + "};")
    d.append("constexpr int kVietnameseOrder[] = {" + ", ".join(str(ids[k]) for k in vi_order) + "};\n")
    d.append("}  // namespace\n")
    d.append("std::span<const KeyInfo> keyInfos() {\n  return kKeyList;\n}\n")
    d.append("const LocaleTexts& englishTexts() {\n"
             "  static const LocaleTexts texts{AppLocale::en, kEnglish, kEnglishOrder};\n"
             "  return texts;\n}\n")
    d.append("const LocaleTexts& vietnameseTexts() {\n"
             "  static const LocaleTexts texts{AppLocale::vi, kVietnamese, kVietnameseOrder};\n"
             "  return texts;\n}\n")
    d.append("}  // namespace zelmora::i18n_detail")

    # --- text_namespaces.h / .cpp
    h = []
    c = []
    h.append("// Generated from app/i18n/texts/*.json by scripts/generate_texts.py; do not edit.")
    h.append("#pragma once\n")
    h.append("#include <QtCore/QString>\n")
    h.append('#include "app/i18n/text_arg.h"\n')
    h.append("namespace zelmora {\n\nclass Translations;\n")
    c.append("// Generated from app/i18n/texts/*.json by scripts/generate_texts.py; do not edit.")
    c.append('#include "i18n_generated/text_namespaces.h"\n')
    c.append('#include "app/i18n/translations.h"\n')
    c.append("namespace zelmora {\n")
    for ns in NAMESPACES:
        cls = class_name(ns)
        keys = [k for k in en_order if k.split(".")[0] == ns]
        h.append(f"// The texts of the namespace \"{ns}\" of one table.")
        h.append(f"class {cls} {{\n public:")
        h.append(f"  explicit {cls}(const Translations& root) : root_(&root) {{}}")
        h.append(f"  {cls}(const {cls}&) = delete;")
        h.append(f"  {cls}& operator=(const {cls}&) = delete;\n")
        for key in keys:
            name = key.split(".")[1]
            member = member_name(name)
            params = en[key].get("params", [])
            if not params:
                h.append(f"  QString {member}() const;")
                c.append(f"QString {cls}::{member}() const {{\n  return root_->plainText({ids[key]});\n}}\n")
                continue
            args = upper_first(name) + "Args"
            h.append(f"  struct {args} {{")
            for p in params:
                h.append(f"    {arg_type(p)} {p};")
            h.append("  };")
            h.append(f"  QString {member}(const {args}& args) const;")
            if params == ["context"]:
                c.append(f"QString {cls}::{member}(const {args}& args) const {{\n"
                         f"  const TextArg context(args.context);\n"
                         f"  return root_->buildText({ids[key]}, {{&context}});\n}}\n")
            else:
                refs = ", ".join(f"&args.{p}" for p in params)
                c.append(f"QString {cls}::{member}(const {args}& args) const {{\n"
                         f"  return root_->buildText({ids[key]}, {{{refs}}});\n}}\n")
        h.append("\n private:\n  const Translations* root_;\n};\n")
    h.append("}  // namespace zelmora")
    c.append("}  // namespace zelmora")

    def write(name, lines):
        text = "\n".join(lines) + "\n"
        path = gen / name
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")

    write("texts_data.cpp", d)
    write("text_namespaces.h", h)
    write("text_namespaces.cpp", c)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        generate(*sys.argv[1:])
    except DataError as error:
        print(f"generate_texts: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
