import unittest

from parsergen import loader, mathml

from tests.test_loader import DefFixture

# Two holders (m, h), an operator (op), a container (c) and a separator (s).
MINI = """\
parser Mini
namespace urn:mini
type-namespace mathml urn:math
root top 1
type top id=1 content=none
type m id=2 content=none end ns=mathml
type h id=3 content=none end ns=mathml
type op id=4 content=none ns=mathml
type c id=5 content=none end ns=mathml
type s id=6 content=none ns=mathml
row 1 m 2 m
row 2 h 3 h
row 3 op 4 op
row 3 c 5 c
row 3 s 6 s
mathml-holders m h
mathml-class o start content
mathml-class f start
mathml-content h op c
mathml-check m counted state=4 close=content+start
mathml-check h holders=o- state=2 close=content
mathml-check op holders=of
mathml-check c holders=-f state=3 close=content
mathml-check s parent=start+s
"""


class MathTest(DefFixture):
    def test_matrix_of_a_description(self):
        t = mathml.build(loader.load(self.write(MINI)))
        self.assertEqual([h.ident for h in t.holders], ["m", "h"])
        op = t.checks["op"]
        self.assertEqual(op.columns, (mathml.StateSet(True, True, ()), mathml.StateSet(True, False, ())))
        self.assertEqual(op.words, 0)
        self.assertEqual(t.checks["s"].any_parent, mathml.StateSet(True, False, ("s",)))
        self.assertTrue(t.checks["m"].counted)
        self.assertEqual(mathml.record_words(t, "c"), 3)

    def test_errors(self):
        cases = [
            (MINI.replace("holders=o- ", "holders=o "), "holders= needs 2 cells"),
            (MINI.replace("holders=of", "holders=ox"), "holders= needs 2 cells"),
            (MINI.replace("mathml-check s parent=start+s", "mathml-check s parent=start+nothing"),
             "'nothing' is no MathML state"),
            (MINI.replace("mathml-check op holders=of", "mathml-check op holders=of state=1"),
             "op is listed with 'no end', its check needs 'pop'"),
            (MINI.replace("mathml-check c holders=-f state=3 close=content", "mathml-check c holders=-f"),
             "c is listed with 'end', its check needs 'no end'"),
            (MINI + "mathml-check op holders=of\n", "second mathml-check of op"),
            (MINI.replace("mathml-content h op c", "mathml-content h op op"), "'op' is no MathML name or given twice"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertDefError(text, message, mathml.build)

    def test_shared_record_layouts(self):
        text = MINI + ("type r id=7 content=none release\ntype q id=8 content=none release\n"
                       "record lay attr href uri\nrecord lay attr class list:string min-length=1\n"
                       "record lay attributes collect-unknown uri-reports-rest\nrecord-of lay r q\n")
        s = loader.load(self.write(text))
        self.assertEqual([a.field for a in s.attributes["q"]], ["href", "_class"])
        self.assertEqual(s.attributes["r"][1].min_length, 1)
        self.assertEqual((s.collect_unknown, s.uri_reports_rest), (("r", "q"), ("r", "q")))
        self.assertEqual(s.records, {"lay": ["r", "q"]})
        with self.assertRaises(loader.DefError):
            loader.load(self.write(MINI + "record-of nothing top\n"))
        with self.assertRaises(loader.DefError):
            loader.load(self.write(MINI + "type r id=7 content=none\nrecord lay attr n uint64 min-length=1\n"
                                   "record-of lay r\n"))

    def test_no_lines_no_tables(self):
        self.assertIsNone(mathml.build(loader.load(self.write(MINI.split("mathml-holders")[0]))))


if __name__ == "__main__":
    unittest.main()
