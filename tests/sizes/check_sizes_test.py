#!/usr/bin/env python3
"""The size check bites: what goes over a limit unlisted, grows while listed, or is listed but back under
fails it; function bodies are found as a reader sees them; a class is judged with every file that defines
its members."""
import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_sizes  # noqa: E402


def body(lines: int, indent: str = "  ") -> str:
    """A function body of exactly `lines` lines, opening and closing brace included."""
    return "{\n" + "".join(f"{indent}call({i});\n" for i in range(lines - 2)) + "}\n"


class FunctionsAreFoundAsAReaderSeesThem(unittest.TestCase):
    # (source, the sizes of the function bodies found, in order)
    CASES = [
        ("void f() " + body(5), [5]),
        ("namespace a::b {\nint g(int x) const noexcept " + body(4) + "}  // namespace a::b\n", [4]),
        # A constructor's initializer list with braces: one body, not its members' braces.
        ("Foo::Foo(int x)\n    : a_{x},\n      b_(x),\n      c_{std::vector<int>{1, 2}} " + body(6), [6]),
        # Lambdas, nested blocks and a string with braces are the body's.
        ("void f() {\n  auto g = [](int) {\n    if (x) { y(); }\n  };\n  s(\"{{{\");\n  // }\n}\n", [7]),
        # Inline members of a class are functions; the class, an enum and a table are not.
        ("class C : public B {\n public:\n  int size() const " + body(3, "    ") + "  enum class E { a, b };\n};\n",
         [3]),
        ("constexpr Row kRows[] = {\n  {\"a\", 1},\n  {\"b\", f(2)},\n};\n", []),
        # A lambda given to a namespace-scope object is a function of its own.
        ("const Provider<int> p{\"p\", [](Ref& r) " + body(4) + "};\n", [4]),
        ("auto h() -> std::optional<int> " + body(3), [3]),
        ("extern \"C\" {\nvoid entry() " + body(3) + "}\n", [3]),
        ("#define X {\nvoid f() " + body(3), [3]),
        ("int n = 1'000;\nvoid f() " + body(3) + "char c = '{';\n", [3]),
        ("const char* k = R\"css(a { b } })css\";\nvoid f() " + body(3), [3]),
    ]

    def test_bodies(self):
        for source, sizes in self.CASES:
            with self.subTest(source=source):
                self.assertEqual([size for _, _, size in check_sizes.functions(source)], sizes)


class TheCheckBites(unittest.TestCase):
    def run_check(self, files: dict, known: str):
        with tempfile.TemporaryDirectory() as top:
            root = pathlib.Path(top)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            listed = root / "sizes_known.txt"
            listed.write_text(known)
            saved = check_sizes.KNOWN
            check_sizes.KNOWN = listed
            try:
                problems, _, _ = check_sizes.check(root)
            finally:
                check_sizes.KNOWN = saved
            return problems

    def test_cases(self):
        big = "// line\n" * 500
        long_function = "void f() " + body(90)
        # (files, the list, the words each problem must hold; none when it passes)
        cases = [
            ({"clientcore/core/a.cc": big, "clientcore/core/a.h": big}, "", ["clientcore/core/a: 1000 lines"]),
            ({"clientcore/core/a.cc": big, "clientcore/core/a.h": big}, "unit clientcore/core/a 1000\n", []),
            ({"clientcore/core/a.cc": big, "clientcore/core/a.h": big}, "unit clientcore/core/a 999\n", ["grew"]),
            ({"clientcore/core/a.cc": big}, "unit clientcore/core/a 1000\n", ["back under"]),
            # What only tests or measures the product, and what it takes in as it is, are not judged.
            ({"tests/y.cc": long_function, "bench/x.cc": big + big, "third_party/z/z.c": big + big}, "", []),
            # Every other source folder is: the engine, the plugins, the tools.
            ({"engine/x.cc": big + big}, "", ["unit engine/x: 1000 lines, over 800"]),
            ({"plugins/webrtc/stack.cc": big, "plugins/webrtc/stack.h": big}, "",
             ["unit plugins/webrtc/stack: 1000 lines, over 800"]),
            ({"tools/gallery/specimens.cc": long_function}, "", ["specimens.cc:1: a function of 90 lines"]),
            ({"clientcore/features/f/s.cc": long_function}, "", ["s.cc:1: a function of 90 lines"]),
            # A listed function is found by its size wherever the file moved it.
            ({"clientcore/features/f/s.cc": "\n\n" + long_function}, "function clientcore/features/f/s.cc:1 90\n",
             []),
            ({"clientcore/features/f/s.cc": "void f() " + body(95)}, "function clientcore/features/f/s.cc:1 90\n",
             ["grew (listed 90)"]),
            ({"clientcore/features/f/s.cc": "void f() " + body(70)}, "function clientcore/features/f/s.cc:1 90\n",
             ["gone or under 80"]),
            ({"clientcore/app/a.cc": long_function + "void g() " + body(81)},
             "function clientcore/app/a.cc:1 90\n", ["a function of 81 lines, over 80"]),
        ]
        cases += self.class_cases()
        for files, known, expected in cases:
            with self.subTest(files=list(files), known=known):
                problems = self.run_check(files, known)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, words in zip(problems, expected):
                    self.assertIn(words, problem)

    @staticmethod
    def class_cases():
        """A class is its header and every file defining one of its members, however small each unit is."""
        filler = "// line\n" * 440
        header = "#pragma once\nnamespace velmora {\nclass Phone {\n public:\n  void ring();\n  void dial();\n" \
                 " private:\n  struct Impl;\n};\n}  // namespace velmora\n"  # 10 lines
        rings = '#include "core/calls/phone.h"\nnamespace velmora {\nvoid Phone::ring() ' + body(3) + "}\n" + filler
        dial = "engine::Task<void> velmora::Phone::dial(int n)\n    : x_{n} " + body(3) + filler
        impl = "void Phone::Impl::run() const " + body(3) + filler
        calls = "void wire(Phone& p) {\n  Phone::ring();\n  p.dial();\n}\n" + filler
        state = "#pragma once\nstruct State {\n  int x;\n};\n"
        more = '#include "core/b/state.h"\nint State::count() const ' + body(3) + filler + "// x\n" * 353  # 797
        place = "class clientcore/core/calls/phone.h:Phone"
        # (files, the list, the words each problem must hold)
        return [
            # Two .cc files under the limit each, over it together.
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings,
              "clientcore/core/calls/phone_dial.cc": dial}, "", [f"{place}: 900 lines, over 800"]),
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings,
              "clientcore/core/calls/phone_dial.cc": dial}, f"{place} 900\n", []),
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings,
              "clientcore/core/calls/phone_dial.cc": dial}, f"{place} 899\n", ["grew from 899"]),
            # A nested class's members are its outer class's.
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings,
              "clientcore/core/calls/phone_impl.cc": impl}, "", [f"{place}: 899 lines, over 800"]),
            # A file that only calls the class's members does not make it; one defining a member and its header
            # alone are the unit, judged as such.
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings,
              "clientcore/app/wiring.cc": calls}, "", []),
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone.cc": rings + filler}, "",
             ["unit clientcore/core/calls/phone: 896 lines"]),
            # Of two classes of one name, the one the file includes.
            ({"clientcore/core/a/state.h": state, "clientcore/core/b/state.h": state,
              "clientcore/core/b/state_more.cc": more}, "", ["class clientcore/core/b/state.h:State: 801 lines"]),
            ({"clientcore/core/calls/phone.h": header, "clientcore/core/calls/phone_rings.cc": rings},
             f"{place} 900\n", ["back under 800"]),
        ]


if __name__ == "__main__":
    unittest.main()
