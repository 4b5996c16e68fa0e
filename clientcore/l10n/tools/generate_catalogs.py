#!/usr/bin/env python3
"""Generates the message catalog interface and one catalog class per locale.

Input: the message sources app_<locale>.json of clientcore/l10n (key -> message, "@key" -> placeholders with
their types in positional order). app_en.json is the template: every other locale has exactly its keys with
the same placeholders, unless it names a parent with "@@extends", in which case it may leave keys out and
inherits them. A source with "@@pseudo": true (en_XA) derives every join-only message from its parent by the
pseudo-locale rules; the messages it lists itself are stored exceptions and win over the derived form.

A select must stand where the template's does, with its cases. Plurals follow the language: a translation may
count where English does not, and may only have forms that its locale's plural rules can show
(plural_categories.json): a Polish message may add few and many forms that English lacks, an Italian one may
not carry a few form that no count reaches.

Output (into --out): app_localizations.h (the interface), app_localizations_<locale>.h/.cc per locale and
app_localizations_registry.cc (creating a catalog by its locale name). Any inconsistency between the sources
fails the run with a message naming the key, so the build stops.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_format as mf  # noqa: E402

TYPES = {"String": "std::string_view", "int": "std::int64_t"}


class CatalogError(Exception):
    pass


def class_suffix(locale):
    return "".join(p[:1].upper() + p[1:].lower() for p in locale.split("_"))


def file_suffix(locale):
    return locale.lower()


def load_source(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    locale = data.get("@@locale")
    if not locale:
        raise CatalogError(f"{path}: no @@locale")
    messages, meta = {}, {}
    for key, value in data.items():
        if key.startswith("@@"):
            continue
        if key.startswith("@"):
            meta[key[1:]] = value
            continue
        if not isinstance(value, str):
            raise CatalogError(f"{path}: {key} is not a text")
        messages[key] = value
    for key in meta:
        if key not in messages:
            raise CatalogError(f"{path}: placeholders for {key}, which has no message")
    return {
        "locale": locale,
        "path": path,
        "extends": data.get("@@extends"),
        "pseudo": bool(data.get("@@pseudo", False)),
        "messages": messages,
        "meta": meta,
    }


def placeholders_of(src, key):
    ph = src["meta"].get(key, {}).get("placeholders", {})
    out = []
    for name, declared in ph.items():
        t = declared.get("type")
        if t not in TYPES:
            raise CatalogError(f"{src['path']}: {key}.{name} has type {t!r}; String or int expected")
        fmt = declared.get("format")
        if fmt not in (None, "decimalPattern"):
            raise CatalogError(f"{src['path']}: {key}.{name} has an unknown format {fmt!r}")
        if fmt and t != "int":
            raise CatalogError(f"{src['path']}: {key}.{name} formats a {t} as a number")
        out.append((name, t, fmt))
    return out


def check_message(src, key, nodes, params):
    types = {n: t for n, t, _ in params}
    used = mf.argument_names(nodes)
    for name in sorted(used - set(types)):
        raise CatalogError(f"{src['path']}: {key} uses {{{name}}}, which is not a placeholder")

    def walk(ns):
        for n in ns:
            if isinstance(n, mf.Choice):
                want = "int" if n.kind == "plural" else "String"
                if types[n.name] != want:
                    raise CatalogError(f"{src['path']}: {key} chooses {n.kind} on {n.name}, a {types[n.name]}")
                for _, body in n.forms:
                    walk(body)

    walk(nodes)


def build_catalogs(sources):
    by_locale = {s["locale"]: s for s in sources}
    if "en" not in by_locale:
        raise CatalogError("the template app_en.json is missing")
    template = by_locale["en"]
    keys = sorted(template["messages"])
    signature = {k: [(n, t) for n, t, _ in placeholders_of(template, k)] for k in keys}
    template_nodes = {k: mf.parse(template["messages"][k], f"{template['path']}: {k}") for k in keys}
    catalogs = {}

    def resolve(locale, seen=()):
        if locale in catalogs:
            return catalogs[locale]
        if locale in seen:
            raise CatalogError(f"{locale}: @@extends forms a cycle")
        src = by_locale.get(locale)
        if src is None:
            raise CatalogError(f"@@extends names {locale}, which has no source")
        parent = resolve(src["extends"], seen + (locale,)) if src["extends"] else None
        own = {}
        for key, text in src["messages"].items():
            if key not in signature:
                raise CatalogError(f"{src['path']}: {key} is not a key of the English template")
            params = placeholders_of(src, key)
            if [(n, t) for n, t, _ in params] != signature[key]:
                raise CatalogError(
                    f"{src['path']}: {key} has the parameters {[(n, t) for n, t, _ in params]}, "
                    f"the template {signature[key]}")
            nodes = mf.parse(text, f"{src['path']}: {key}")
            check_message(src, key, nodes, params)
            for problem in mf.choice_problems(nodes, template_nodes[key], locale):
                raise CatalogError(f"{src['path']}: {key} {problem}")
            own[key] = (nodes, params)
        if parent is None:
            missing = [k for k in keys if k not in own]
            if missing:
                raise CatalogError(f"{src['path']}: {len(missing)} keys missing, first {missing[:5]}")
        if src["pseudo"]:
            if parent is None:
                raise CatalogError(f"{src['path']}: a pseudo-locale needs @@extends")
            for key in keys:
                if key in own:
                    continue
                nodes, params = parent["entries"][key]
                if mf.has_choice(nodes):
                    continue
                own[key] = (mf.pseudo_nodes(nodes), params)
        entries = dict(parent["entries"]) if parent else {}
        entries.update(own)
        cat = {"locale": locale, "src": src, "parent": parent, "own": own, "entries": entries}
        catalogs[locale] = cat
        return cat

    for locale in by_locale:
        resolve(locale)
    return keys, signature, catalogs


# ---------------------------------------------------------------------------
# C++ output


def cpp_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def is_plain(entry):
    return not entry[1]


def param_list(params):
    return ", ".join(f"{TYPES[t]} {n}" for n, t, _ in params)


HEADER = "// Generated by clientcore/l10n/tools/generate_catalogs.py from clientcore/l10n/app_*.json. Do not edit.\n"


def emit_interface(keys, catalogs):
    en = catalogs["en"]["entries"]
    plain = [k for k in keys if is_plain(en[k])]
    messages = [k for k in keys if not is_plain(en[k])]
    lines = [HEADER, "#pragma once", "",
             "#include <cstddef>", "#include <cstdint>", "#include <memory>", "#include <string>",
             "#include <string_view>", "#include <utility>", "", "namespace velmora {", "",
             "// The message catalog: one member per message key. Plain texts are read from the catalog's",
             "// table; messages with parameters are built by each catalog from its own pattern. A catalog",
             "// holds only its locale name and is immutable, so any number of readers may share one.",
             "class AppLocalizations {", " public:",
             f"  static constexpr std::size_t kPlainTextCount = {len(plain)};",
             f"  static constexpr std::size_t kMessageCount = {len(messages)};", "",
             "  virtual ~AppLocalizations() = default;",
             "  AppLocalizations(const AppLocalizations&) = delete;",
             "  AppLocalizations& operator=(const AppLocalizations&) = delete;", "",
             "  // Canonical name of the catalog's locale (\"en\", \"en_XA\", \"pt_BR\"); plural rules and number",
             "  // formats inside the catalog are evaluated for it.",
             "  const std::string& localeName() const { return localeName_; }", "",
             "  // The plain text at a position of the key order (for tools and tests that walk every text).",
             "  const std::string& plainText(std::size_t index) const { return texts_[index]; }",
             "  static std::string_view plainTextKey(std::size_t index);", ""]
    for i, k in enumerate(plain):
        lines.append(f"  const std::string& {k}() const {{ return texts_[{i}]; }}")
    lines.append("")
    for k in messages:
        lines.append(f"  virtual std::string {k}({param_list(en[k][1])}) const = 0;")
    lines += ["", " protected:",
              "  // Stores the canonical form of localeName (i18n::canonicalCatalogLocaleName).",
              "  AppLocalizations(std::string_view localeName, const std::string* texts);", "",
              " private:", "  std::string localeName_;", "  const std::string* texts_;", "};", "",
              "// Creates the generated catalog whose locale name is exactly localeName, or nothing when no",
              "// source of that locale exists yet.",
              "std::unique_ptr<AppLocalizations> createGeneratedCatalog(std::string_view localeName);", "",
              "}  // namespace velmora", ""]
    return "\n".join(lines), plain, messages


def merge_literals(nodes):
    merged = []
    for node in nodes:
        if isinstance(node, mf.Literal) and merged and isinstance(merged[-1], mf.Literal):
            merged[-1] = mf.Literal(merged[-1].text + node.text)
        else:
            merged.append(node)
    return merged


def emit_nodes(nodes, params, out, indent, counter):
    nodes = merge_literals(nodes)
    fmt = {n: f for n, _, f in params}
    types = {n: t for n, t, _ in params}
    pad = " " * indent
    for node in nodes:
        if isinstance(node, mf.Literal):
            out.append(f"{pad}out += {cpp_string(node.text)};")
        elif isinstance(node, mf.Argument):
            n = node.name
            if types[n] == "String":
                out.append(f"{pad}out += {n};")
            elif fmt[n] == "decimalPattern":
                out.append(f"{pad}out += i18n::formatDecimal(localeName(), {n});")
            else:
                out.append(f"{pad}out += std::to_string({n});")
        elif node.kind == "plural":
            forms = dict(node.forms)
            mask = " | ".join(f"i18n::pluralFormBit(i18n::PluralForm::{f})" for f in forms)
            out.append(f"{pad}switch (i18n::choosePluralForm(localeName(), {node.name}, {mask})) {{")
            for f, body in node.forms:
                if f == "other":
                    continue
                out.append(f"{pad}  case i18n::PluralForm::{f}:")
                emit_nodes(body, params, out, indent + 4, counter)
                out.append(f"{pad}    break;")
            out.append(f"{pad}  default:")
            emit_nodes(forms["other"], params, out, indent + 4, counter)
            out.append(f"{pad}    break;")
            out.append(f"{pad}}}")
        else:
            cases = [f for f, _ in node.forms if f != "other"]
            counter[0] += 1
            var = f"cases{counter[0]}"
            listed = ", ".join(cpp_string(c) for c in cases)
            out.append(f"{pad}static constexpr std::string_view {var}[] = {{{listed}}};")
            out.append(f"{pad}switch (i18n::chooseSelectCase({node.name}, {var})) {{")
            forms = dict(node.forms)
            for i, c in enumerate(cases):
                out.append(f"{pad}  case {i}:")
                emit_nodes(forms[c], params, out, indent + 4, counter)
                out.append(f"{pad}    break;")
            out.append(f"{pad}  default:")
            emit_nodes(forms["other"], params, out, indent + 4, counter)
            out.append(f"{pad}    break;")
            out.append(f"{pad}}}")


def emit_catalog(cat, plain, messages):
    locale = cat["locale"]
    cls = "AppLocalizations" + class_suffix(locale)
    parent = cat["parent"]
    base = "AppLocalizations" + class_suffix(parent["locale"]) if parent else "AppLocalizations"
    own_messages = [k for k in messages if k in cat["own"]]
    h = [HEADER, "#pragma once", "", "#include <string>", "#include <utility>", "", '#include "clientcore/l10n/generated/app_localizations.h"']
    if parent:
        h.append(f'#include "clientcore/l10n/generated/app_localizations_{file_suffix(parent["locale"])}.h"')
    h += ["", "namespace velmora {", "",
          f"// The catalog of the locale {locale}.",
          f"class {cls} : public {base} {{", " public:",
          f"  {cls}() : {cls}(\"{locale}\") {{}}",
          f"  explicit {cls}(std::string localeName) : {cls}(std::move(localeName), texts()) {{}}", ""]
    for k in own_messages:
        h.append(f"  std::string {k}({param_list(cat['entries'][k][1])}) const override;")
    h += ["", " protected:",
          f"  {cls}(std::string localeName, const std::string* texts) : {base}(std::move(localeName), texts) {{}}",
          "", " private:", "  static const std::string* texts();", "};", "", "}  // namespace velmora", ""]
    c = [HEADER, f'#include "clientcore/l10n/generated/app_localizations_{file_suffix(locale)}.h"', "",
         "#include <iterator>", "#include <string_view>", "#include <vector>", "",
         '#include "clientcore/core/i18n/message_runtime.h"', "", "namespace velmora {", "",
         "namespace {", "",
         "// The plain texts in key order: a constant table in read-only data, with nothing to run at start.",
         "constexpr std::string_view kTexts[] = {"]
    for k in plain:
        nodes = cat["entries"][k][0]
        text = "".join(n.text for n in nodes)
        c.append(f"    {cpp_string(text)},")
    c += ["};", "static_assert(std::size(kTexts) == AppLocalizations::kPlainTextCount);", "",
          "}  // namespace", "",
          "// The texts as strings, made from the table by one loop when the catalog is first used.",
          f"const std::string* {cls}::texts() {{",
          "  static const std::vector<std::string> table(std::begin(kTexts), std::end(kTexts));",
          "  return table.data();", "}", ""]
    for k in own_messages:
        nodes, params = cat["entries"][k]
        sig = ", ".join(f"{TYPES[t]} {n}" for n, t, _ in params)
        c.append(f"std::string {cls}::{k}({sig}) const {{")
        c.append("  std::string out;")
        emit_nodes(nodes, params, c, 2, [0])
        c.append("  return out;")
        c.append("}")
        c.append("")
    c += ["}  // namespace velmora", ""]
    return "\n".join(h), "\n".join(c)


def emit_registry(catalogs, plain):
    lines = [HEADER, '#include "clientcore/l10n/generated/app_localizations.h"', ""]
    for locale in sorted(catalogs):
        lines.append(f'#include "clientcore/l10n/generated/app_localizations_{file_suffix(locale)}.h"')
    lines += ['#include "clientcore/core/i18n/message_runtime.h"']
    lines += ["", "namespace velmora {", "", "namespace {", "constexpr std::string_view kPlainTextKeys[] = {"]
    for k in plain:
        lines.append(f'    "{k}",')
    lines += ["};", "}  // namespace", "",
              "std::string_view AppLocalizations::plainTextKey(std::size_t index) { return kPlainTextKeys[index]; }", "",
              "AppLocalizations::AppLocalizations(std::string_view localeName, const std::string* texts)",
              "    : localeName_(i18n::canonicalCatalogLocaleName(localeName)), texts_(texts) {}", "",
              "std::unique_ptr<AppLocalizations> createGeneratedCatalog(std::string_view localeName) {"]
    for locale in sorted(catalogs):
        cls = "AppLocalizations" + class_suffix(locale)
        lines.append(f'  if (localeName == "{locale}") return std::make_unique<{cls}>();')
    lines += ["  return nullptr;", "}", "", "}  // namespace velmora", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True)
    ap.add_argument("sources", nargs="+")
    args = ap.parse_args()
    try:
        sources = [load_source(p) for p in args.sources]
        keys, _, catalogs = build_catalogs(sources)
        os.makedirs(args.out, exist_ok=True)
        interface, plain, messages = emit_interface(keys, catalogs)
        write_if_changed(os.path.join(args.out, "app_localizations.h"), interface)
        for locale, cat in catalogs.items():
            h, c = emit_catalog(cat, plain, messages)
            write_if_changed(os.path.join(args.out, f"app_localizations_{file_suffix(locale)}.h"), h)
            write_if_changed(os.path.join(args.out, f"app_localizations_{file_suffix(locale)}.cc"), c)
        write_if_changed(os.path.join(args.out, "app_localizations_registry.cc"), emit_registry(catalogs, plain))
    except (CatalogError, mf.MessageError) as e:
        print(f"generate_catalogs: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
