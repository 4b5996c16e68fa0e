#!/usr/bin/env python3
"""The size check bites: what goes over a limit unlisted, grows while listed, or is listed but back under
fails it; function bodies are found as a reader sees them."""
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
            # Only the application library's folders are judged.
            ({"engine/x.cc": big + big, "tests/y.cc": long_function}, "", []),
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
        for files, known, expected in cases:
            with self.subTest(files=list(files), known=known):
                problems = self.run_check(files, known)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, words in zip(problems, expected):
                    self.assertIn(words, problem)


if __name__ == "__main__":
    unittest.main()
