import os
import tempfile
import textwrap
import unittest

from parsergen import checks, loader

GOOD = """\
parser Mini
namespace urn:mini
root top 1
type top id=1 content=none
type child id=2 content=text
type leaf id=3 content=list:float32 release
row 1 child 2 child
row 2 leaf 3 leaf
name attribute id
name element extra
model top counter : child+
expect types 3
expect rows 2
expect row 1 child 2 child
"""


class DefFixture(unittest.TestCase):
    def write(self, text, name="mini.def"):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))
        return path

    def assertDefError(self, text, message, then=lambda schema: schema):
        """Loading the text, then deriving from it with `then`, fails with the message."""
        path = self.write(text)
        with self.assertRaises(loader.DefError) as ctx:
            then(loader.load(path))
        self.assertIn(message, str(ctx.exception))


class LoaderTest(DefFixture):
    def test_good_description(self):
        s = loader.load(self.write(GOOD))
        self.assertEqual([t.ident for t in s.types], ["top", "child", "leaf"])
        self.assertEqual(s.types[2].content_group, "list")
        self.assertTrue(s.types[2].release)
        self.assertEqual(len(s.all_rows()), 2)
        self.assertEqual(checks.run(s), [])

    def test_errors_carry_file_and_line(self):
        cases = [
            ("bogus x\n", "mini.def:1: unknown keyword 'bogus'"),
            (GOOD + "type top id=4 content=none\n", "mini.def:15: type top already defined at mini.def:4"),
            (GOOD + "type odd id=4 content=blob\n", "mini.def:15: unknown content kind 'blob'"),
            (GOOD + "type odd id=x content=none\n", "mini.def:15: expected a number, got 'x'"),
            (GOOD + "row 1 nothing 9 nothing\n", "mini.def:15: unknown child type 'nothing'"),
            (GOOD + "row 3 child 5 child\n", "mini.def:15: child has id 2, not 5"),
            (GOOD + "row 1 child 2 child\n", "mini.def:15: row 1 child already given at mini.def:7"),
            (GOOD + "model ghost state : a\n", "mini.def:15: model of unknown type 'ghost'"),
            (GOOD + "model top maybe : a\n", "mini.def:15: model takes"),
            (GOOD + "type bad id=5 content=none ident=not-an-ident\n", "is no C++ identifier"),
            (GOOD + "type e id=5 content=value:enum\n", "mini.def:15: enum= is given exactly for content=value:enum"),
            (GOOD + "type e id=5 content=value:enum enum=Nope\n", "mini.def:15: unknown enumeration 'Nope'"),
            (GOOD + "enum E A A\n", "mini.def:15: literal 'A' hashes like 'A'"),
            (GOOD + "model child state : %missing\n", "mini.def:15: unknown group '%missing'"),
            (GOOD + "group g : child\ngroup g : leaf\n", "mini.def:16: group g given twice"),
            (GOOD + "group : child\n", "mini.def:15: group takes"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertDefError(text, message)

    def test_include_is_relative_and_once(self):
        path = self.write(GOOD.replace("name element extra\n", "include more.def\n"))
        with open(os.path.join(self.dir.name, "more.def"), "w") as f:
            f.write("name element extra\n")
        s = loader.load(path)
        self.assertEqual(s.sources, ["mini.def", "more.def"])
        self.assertIn(("element", "extra"), s.names)


class ChecksTest(DefFixture):
    def test_failed_expectations_name_their_line(self):
        text = GOOD + "expect types 4\nexpect row 1 child 3 leaf\nexpect hash top 0x1\nexpect nonsense 1\n"
        failures = checks.run(loader.load(self.write(text)))
        self.assertEqual(len(failures), 4)
        self.assertTrue(failures[0].startswith("mini.def:15: types: expected 4, got 3"), failures[0])
        self.assertIn("mini.def:16: row 1 child: expected 3 leaf, got 2 child", failures[1])
        self.assertIn("mini.def:17: hash of top is 0x", failures[2])
        self.assertIn("mini.def:18: unknown expectation 'nonsense'", failures[3])



class CustomHandlersTest(DefFixture):
    def test_custom_slots_are_declared_not_defined(self):
        from parsergen import emit_cpp
        s = loader.load(self.write(GOOD + "custom child validateEnd data\ncustom top checkOpen\n"))
        files = emit_cpp.emit_all(s, "0" * 64, 1, "mini")
        header = files["MiniSchemaParser.h"]
        body = files["MiniHandlers0.cpp"]
        self.assertIn("static bool validateEnd_child(SchemaParserDispatcher& parser);", header)
        self.assertIn("static bool data_child(SchemaParserDispatcher& parser, const char* text, uint64_t length);",
                      header)
        self.assertNotIn("bool MiniSchemaParser::validateEnd_child(", body)
        self.assertNotIn("bool MiniSchemaParser::data_child(", body)
        self.assertNotIn("bool MiniSchemaParser::checkOpen_top(", body)
        self.assertIn("bool MiniSchemaParser::parseAttributes_top(", body)
        self.assertIn("&MiniSchemaParser::validateEnd_child", body)
        self.assertIn("&MiniSchemaParser::data_child", body)

    def test_unknown_slot(self):
        self.assertDefError(GOOD + "custom child sing\n", "mini.def:15: custom takes a type")


class ModelConsistencyTest(DefFixture):
    def test_groups_stand_for_their_model_part(self):
        s = loader.load(self.write(GOOD + "group inner : leaf | extra\ngroup outer : %inner, leaf?\n"
                                   "model child state : ( %outer )*, extra\n"))
        self.assertEqual(s.models[-1].expression, "( ( ( leaf | extra ), leaf? ) )*, extra")

    def test_types_of_one_id_share_their_model(self):
        from parsergen import contentmodel, derived
        text = GOOD.replace("type leaf id=3 content=list:float32 release\n",
                            "type leaf id=3 content=list:float32 release\ntype twin id=1 content=none\n")
        s = loader.load(self.write(text + "model twin counter : child+\n"))
        self.assertEqual(len(derived.validations(s)), 2)
        s = loader.load(self.write(text + "model twin counter : child*\n"))
        with self.assertRaises(contentmodel.ModelError) as ctx:
            derived.validations(s)
        self.assertIn("twin shares type id 1 with top", str(ctx.exception))


class ListedValidateEndTest(DefFixture):
    """Types whose type list gives end or pop (1.5): a placeholder record until their model
    comes, a model that must agree, and one model per shared type id."""

    LISTED = GOOD.replace("model top counter : child+\n", "").replace(
        "type child id=2 content=text\n",
        "type-namespace other urn:other\ntype child id=2 content=text pop ns=other\ntype again id=2 content=none end\n")

    def test_placeholder_records_and_namespaces(self):
        from parsergen import emit_cpp
        s = loader.load(self.write(self.LISTED))
        self.assertEqual(s.type_by_ident("child").namespace, "urn:other")
        files = emit_cpp.emit_all(s, "0" * 64, 1, "mini")
        body = files["MiniHandlers0.cpp"]
        self.assertIn("&validateEndPopRecord", body)
        self.assertIn("bool MiniSchemaParser::validateEnd_again(SchemaParserDispatcher& parser) {\n"
                      "    return validateEndPopRecord(parser);", body)
        # Both push the one-word record their validateEnd pops.
        tables = files["MiniValidationTables.cpp"]
        self.assertIn("const OpenCheck kOpen_child = {0x", tables)
        self.assertRegex(tables, r"kOpen_again = \{0x[0-9A-F]+u, nullptr, 0, 1, false\}")
        self.assertIn("0x", files["MiniTables.cpp"])

    def test_a_model_must_agree_and_share_its_id(self):
        from parsergen import contentmodel, derived, emit_cpp
        cases = [
            ("model again counter : leaf*\n", "again is listed with end, its model needs pop"),
            ("model child counter : leaf\n", "child is listed with pop, its model needs end"),
        ]
        for model, message in cases:
            with self.subTest(message=message):
                s = loader.load(self.write(self.LISTED + model))
                with self.assertRaises(contentmodel.ModelError) as ctx:
                    emit_cpp.emit_all(s, "0" * 64, 1, "mini")
                self.assertIn(message, str(ctx.exception))
        s = loader.load(self.write(self.LISTED + "model again counter : leaf\n"))
        with self.assertRaises(contentmodel.ModelError) as ctx:
            emit_cpp.emit_all(s, "0" * 64, 1, "mini")
        self.assertIn("child shares type id 2 with again, so it needs the same model", str(ctx.exception))
        self.assertDefError(self.LISTED.replace("pop ns=other", "pop end"), "end or pop, not both")
        self.assertDefError(self.LISTED.replace("ns=other", "ns=nowhere"), "unknown type-namespace 'nowhere'")

    def test_a_listed_pop_over_a_tested_model_is_named_once(self):
        from parsergen import emit_cpp
        shared = self.LISTED.replace("type child id=2 content=text pop ns=other\n", "type child id=2 content=none pop\n")
        text = shared + "model again counter : ( leaf )\nmodel child counter : ( leaf )\n"
        s = loader.load(self.write(text))
        with self.assertRaises(Exception) as ctx:
            emit_cpp.emit_all(s, "0" * 64, 1, "mini")
        self.assertIn("child is listed with pop, its model needs end", str(ctx.exception))
        body = emit_cpp.emit_all(loader.load(self.write(text + "end-untested child\n")), "0" * 64, 1, "mini")
        self.assertIn("&MiniSchemaParser::parseAttributes_child, &validateEndPopRecord", body["MiniHandlers0.cpp"])
        self.assertIn("bool MiniSchemaParser::validateEnd_again(SchemaParserDispatcher& parser) {\n"
                      "    return !parser.validate || checkClose_again(parser);", body["MiniHandlers0.cpp"])
        self.assertDefError(text + "end-untested again\n", "'again', which is no type listed with pop")


class ModelsNameTheirRowsTest(DefFixture):
    def test_a_child_of_the_rows_missing_from_the_model_fails(self):
        text = GOOD.replace("row 2 leaf 3 leaf\n", "row 1 leaf 3 leaf\n").replace("expect rows 2\n", "")
        self.assertEqual(checks.run(loader.load(self.write(text.replace("child+", "child+, leaf?")))), [])
        failures = checks.run(loader.load(self.write(text)))
        self.assertEqual(len(failures), 1)
        self.assertIn("the model of top does not name its child leaf", failures[0])


class AttributeEmitTest(DefFixture):
    def test_struct_bits_defaults_and_checks(self):
        from parsergen import emit_cpp
        text = GOOD + textwrap.dedent("""\
            enum Mode ON OFF
            attr top id id check=NCName
            attr top count uint64 required
            attr top stride uint64 default=1
            attr top mode enum enum=Mode default=OFF
            type t2 id=9 content=none release
            attr t2 source uri
            attr t2 values list:float default="0 0 1"
            """)
        files = emit_cpp.emit_all(loader.load(self.write(text)), "0" * 64, 1, "mini")
        data = files["MiniAttributeData.h"]
        self.assertIn("struct MiniAttributeData_top {\n    uint32_t presentAttributes = 0;\n"
                      "    const char* id = nullptr;\n    uint64_t count = 0;\n    uint64_t stride = 1;\n"
                      "    uint32_t mode = 1;\n};", data)
        self.assertIn("    Orvane::URI source;\n    ParserArray<float> values;", data)
        body = files["MiniHandlers0.cpp"]
        self.assertIn("offsetof(MiniAttributeData_top, count), 0, true", body)     # count: bit 0, required
        self.assertIn("offsetof(MiniAttributeData_top, stride), -1, false", body)  # default: no bit
        self.assertIn("&MiniSchemaParser::checkSimpleType_NCName", body)
        self.assertIn('"0 0 1"', body)
        self.assertIn("static ParseErrorType checkSimpleType_NCName(const char* text, uint64_t length);",
                      files["MiniSchemaParser.h"])
        self.assertIn("virtual bool begin_top(const MiniAttributeData_top* attributes);", files["MiniCallbacks.h"])

    def test_uri_records_start_from_default_records_built_in_order(self):
        from parsergen import emit_cpp
        text = GOOD.replace("type child id=2 content=text", "type child id=2 content=text release") + \
            "attr child url uri\nattr leaf source uri\n"
        files = emit_cpp.emit_all(loader.load(self.write(text)), "0" * 64, 1, "mini")
        tables = files["MiniTables.cpp"]
        self.assertIn("    DefaultRecords() {\n        constructDefaultRecordMini_child();\n"
                      "        constructDefaultRecordMini_leaf();\n    }", tables)
        self.assertIn("    ~DefaultRecords() {\n        destroyDefaultRecordMini_leaf();\n"
                      "        destroyDefaultRecordMini_child();\n    }", tables)
        self.assertIn("new (block) MiniAttributeData_leaf(*std::launder(reinterpret_cast<const "
                      "MiniAttributeData_leaf*>(gDefaultRecord_leaf)));", files["MiniHandlers0.cpp"])

    def test_attribute_names_must_be_in_the_name_map(self):
        s = loader.load(self.write(GOOD + "attr top id id\nattr top width uint64\n"))
        self.assertEqual(checks.run(s), ["mini.def:16: attribute name width is not in the name map"])

    def test_render_states_expand_to_value_param_and_index(self):
        from parsergen import emit_cpp
        text = GOOD + textwrap.dedent("""\
            enum Face FRONT BACK
            state top enum default=BACK enum=Face
            state leaf list:float length=3 default="0 0 -1" index=required index-below=7
            state child float default=0.5 range=0,1 index=optional
            """)
        schema = loader.load(self.write(text))
        attrs = {t: [(a.name, a.kind, a.required, a.default, a.length, a.min_inclusive, a.max_inclusive,
                      a.max_exclusive, a.check) for a in schema.attributes[t]] for t in ("top", "child", "leaf")}
        param = ("param", "ncname", False, None, None, None, None, None, "NCName")
        self.assertEqual(attrs["top"], [("value", "enum", False, "BACK", None, None, None, None, ""), param])
        self.assertEqual(attrs["leaf"], [("value", "list:float", False, "0 0 -1", 3, None, None, None, ""), param,
                                         ("index", "uint64", True, None, None, None, None, "7", "")])
        self.assertEqual(attrs["child"], [("value", "float", False, "0.5", None, "0", "1", None, ""), param,
                                          ("index", "uint64", False, None, None, None, None, None, "")])
        body = emit_cpp.emit_all(schema, "0" * 64, 1, "mini")["MiniHandlers0.cpp"]
        self.assertIn("offsetof(MiniAttributeData_leaf, value), 0, false, nullptr, 0, \"0 0 -1\", nullptr, "
                      "nullptr, 3, -kUnbounded, kUnbounded, kUnbounded}", body)
        self.assertIn("offsetof(MiniAttributeData_leaf, index), 1, true, nullptr, 0, nullptr, nullptr, nullptr, "
                      "0, -kUnbounded, kUnbounded, 7.0}", body)
        self.assertIn("offsetof(MiniAttributeData_child, value), -1, false, nullptr, 0, nullptr, nullptr, nullptr, "
                      "0, 0.0, 1.0, kUnbounded}", body)
        self.assertDefError(GOOD + "state top text\n", "state takes a type and a value kind")
        self.assertDefError(GOOD + "state top float index-below=3\n", "index-below=<N> only with an index")
        plain = loader.load(self.write(GOOD + "state top bool default=false param=plain\n"))
        self.assertEqual([(a.name, a.check) for a in plain.attributes["top"]], [("value", ""), ("param", "")])
        self.assertDefError(GOOD + "state top bool param=loose\n", "param=plain stores the param name")
        self.assertDefError(GOOD + "attr top n float length=2\n", "length= is for number and bool lists")
        self.assertDefError(GOOD + "attr top n ncname max-exclusive=2\n", "bounds are for numbers")

    def test_value_items_check_every_number(self):
        from parsergen import emit_cpp
        text = GOOD + "type one id=4 content=value:float32\nvalue-check low float lowRule\nitem-check leaf low\n" \
            "value-item one low\n"
        body = emit_cpp.emit_all(loader.load(self.write(text)), "0" * 64, 1, "mini")["MiniHandlers0.cpp"]
        self.assertIn("return textToFloatList(parser, text, length, &dataTrampoline<MiniCallbacks, float, "
                      "&MiniCallbacks::data_leaf>, nullptr, nullptr, &MiniSchemaParser::checkSimpleType_low);", body)
        self.assertIn("&MiniCallbacks::data_one>(parser, &MiniSchemaParser::checkSimpleType_low);", body)
        self.assertDefError(GOOD + "type one id=4 content=value:float32\nvalue-check low int32_t r\nvalue-item one low\n",
                            "is no value-check of float")
        self.assertDefError(GOOD + "value-check low float r\nvalue-item leaf low\n", "has no float or int value")

    def test_release_must_match_owned_members(self):
        self.assertDefError(GOOD + "attr top base uri\n", "release must be given exactly")
        self.assertDefError(GOOD + "attr child n float check=NCName\n", "check= is for string attributes")


class ListCheckEmitTest(DefFixture):
    def test_counted_list_pushes_a_count_and_checks_its_length(self):
        from parsergen import emit_cpp
        files = emit_cpp.emit_all(loader.load(self.write(GOOD + "length-family 3\nlength leaf 3\n")), "0" * 64, 1,
                                  "mini")
        body = files["MiniHandlers0.cpp"]
        self.assertIn("&MiniSchemaParser::checkListLengthStream_3, listCountRecord(parser));", body)
        self.assertIn("&MiniSchemaParser::checkListLength_3, listCountRecord(parser));", body)
        self.assertRegex(body, r"return endCountedList\(parser, go, &MiniSchemaParser::checkListLength_3, 0x[0-9A-F]+u\);")
        # The open check pushes the one-word count record, even under a parent without a model.
        self.assertIn("const OpenCheck kOpen_leaf = {", files["MiniValidationTables.cpp"])
        self.assertRegex(files["MiniValidationTables.cpp"], r"kOpen_leaf = \{0x[0-9A-F]+u, nullptr, 0, 1, false\};")

    def test_minimum_and_item_checks(self):
        from parsergen import emit_cpp
        text = GOOD.replace("content=list:float32 release", "content=list:token release")
        files = emit_cpp.emit_all(loader.load(self.write(text + "pattern Name item ^a$\nitem-check leaf Name\n")),
                                  "0" * 64, 1, "mini")
        body, header = files["MiniHandlers0.cpp"], files["MiniSchemaParser.h"]
        self.assertIn("nullptr, nullptr, &MiniSchemaParser::checkListItem_Name);", body)
        self.assertIn("static ParseErrorType checkSimpleType_Name(const char* text, uint64_t length);", header)
        self.assertIn("static ParseErrorType checkListItem_Name(const ParserString* item) {", header)
        files = emit_cpp.emit_all(loader.load(self.write(
            text + "value-check IDREF chunk acceptAnyCount\nlength leaf at-least 1 running=IDREF\n")), "0" * 64, 1, "mini")
        self.assertIn("&MiniSchemaParser::checkSimpleType_IDREF, listCountRecord(parser));", files["MiniHandlers0.cpp"])
        self.assertIn("static ParseErrorType checkListMinLength_1(const void*, uint64_t count) {",
                      files["MiniSchemaParser.h"])

    def test_list_and_collect_all_errors(self):
        cases = [
            (GOOD + "attributes child collect-all\n", "collect-all type 'child' must exist, own its array"),
            (GOOD + "attributes leaf collect-all field=1x\n", "attributes takes a type"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertDefError(text, message)

    def test_handler_gaps(self):
        # The root's record comes from its attribute handler (top lacks only attributes), and
        # a type declared without attributes needs no record; leaf still lacks both.
        from parsergen import emit_cpp
        files = emit_cpp.emit_all(loader.load(self.write(GOOD + "handler-gaps\nno-attributes child\n")),
                                  "0" * 64, 1, "mini")
        self.assertIn("const uint8_t kHandlerGaps[] = {\n    4, 0, 6,\n};", files["MiniTables.cpp"])
        for text in ("no-attributes ghost\n", "attr child x string\nno-attributes child\n"):
            with self.subTest(text=text):
                self.assertDefError(GOOD + text, "must exist and declare no attributes")

    def test_collect_all_keeps_pairs(self):
        from parsergen import emit_cpp
        files = emit_cpp.emit_all(loader.load(self.write(GOOD + "attributes leaf collect-all\n")), "0" * 64, 1, "mini")
        self.assertIn("struct MiniAttributeData_leaf {\n    ParserArray<const char*> attributes;\n};",
                      files["MiniAttributeData.h"])
        self.assertIn("return collectAttributePairs(parser, attributes, record->attributes);",
                      files["MiniHandlers0.cpp"])
        released = GOOD.replace("type child id=2 content=text", "type child id=2 content=text release")
        renamed = emit_cpp.emit_all(loader.load(self.write(released + "attr child xml:base uri field=base\n")),
                                    "0" * 64, 1, "mini")
        self.assertIn("    Orvane::URI base;", renamed["MiniAttributeData.h"])
        named = emit_cpp.emit_all(loader.load(self.write(GOOD + "attributes leaf collect-all field=anyAttributes\n")),
                                  "0" * 64, 1, "mini")
        self.assertIn("    ParserArray<const char*> anyAttributes;\n};", named["MiniAttributeData.h"])
        self.assertIn("if (static_cast<MiniAttributeData_leaf*>(attributeData)->anyAttributes.data != nullptr) {",
                      named["MiniHandlers0.cpp"])


class ValidationEmitTest(DefFixture):
    def test_counter_and_state_tables(self):
        from parsergen import emit_cpp
        from parsergen.hashing import elf_hash
        files = emit_cpp.emit_all(loader.load(self.write(GOOD)), "0" * 64, 1, "mini")
        tables = files["MiniValidationTables.cpp"]
        self.assertIn(f'{{0x{elf_hash("child"):08X}u, "child", 1, OCCURS_UNBOUNDED}},', tables)
        self.assertIn("const CounterModel kModel_top = {kParticles_top, 1, false, false, false};", tables)
        self.assertIn("const OpenBranch kBranches_child[] = {\n    {1, &kModel_top, 0, nullptr, 0, false},", tables)

        text = GOOD.replace("model top counter : child+", "model top state : ( child | leaf )+, child?")
        files = emit_cpp.emit_all(loader.load(self.write(text + "row 1 leaf 3 leaf\n")), "0" * 64, 1, "mini")
        tables = files["MiniValidationTables.cpp"]
        both = ", ".join(f"0x{h:08X}u" for h in sorted([elf_hash("child"), elf_hash("leaf")]))
        # child and leaf may follow the same names: their branches share one array.
        self.assertIn(f"const uint32_t kAccepted_0[] = {{{both}}};", tables)
        self.assertNotIn("kAccepted_1", tables)
        self.assertIn(f"const uint32_t kFinal_top[] = {{{both}}};", tables)
        self.assertIn("const OpenBranch kBranches_child[] = {\n    {1, nullptr, 0, kAccepted_0, 2, true},", tables)
        self.assertIn("const OpenBranch kBranches_leaf[] = {\n    {1, nullptr, 0, kAccepted_0, 2, true},", tables)
        self.assertIn("const CloseCheck kClose_top = {nullptr, kFinal_top, 2, false};", tables)
        # The root pushes its own record: the state word and one word per child name.
        self.assertIn("pushValidationRecord(parser, 3, true)", files["MiniHandlers0.cpp"])


class ValueCheckEmitTest(DefFixture):
    CHECKS = textwrap.dedent("""\
        type ids id=4 content=list:token
        row 1 ids 4 ids
        type head id=5 content=none
        type member id=6 content=none
        row 1 member 6 member
        model top counter : child+, ids?, head*, any*
        substitution head member
        pattern Frag ^(#(.*))$
        pattern Word item ^[a-z]+$
        value-check Any chunk acceptAnyCount
        length-family 2 3
        length leaf 3
        length ids at-least 1 running=Any
        item-check ids Word
        """)

    def test_lists_patterns_and_substitutions(self):
        from parsergen import emit_cpp
        from parsergen.hashing import elf_hash
        text = GOOD.replace("model top counter : child+\n", "") + self.CHECKS
        files = emit_cpp.emit_all(loader.load(self.write(text)), "0" * 64, 1, "mini")
        header, body = files["MiniSchemaParser.h"], files["MiniHandlers0.cpp"]
        tables = files["MiniValidationTables.cpp"]
        # '#' inside a word is no comment; the pattern is compiled by its own check.
        self.assertIn('static PatternCheck check("^(#(.*))$");', tables)
        self.assertIn("return checkSimpleType_Word(item->text, item->length);", header)
        self.assertIn("return listLengthFinal(count, 3);", header)
        self.assertIn("return listLengthRunning(count, 2);", header)
        self.assertIn("return listMinLength(count, 1);", header)
        self.assertIn("return acceptAnyCount(items, count);", header)
        # A counted list: the running check with the record, the final check at the end.
        self.assertIn("&MiniSchemaParser::checkListLengthStream_3, listCountRecord(parser)", body)
        self.assertIn(f"endCountedList(parser, go, &MiniSchemaParser::checkListLength_3, 0x{elf_hash('leaf'):08X}u)",
                      body)
        self.assertIn("&MiniSchemaParser::checkSimpleType_Any, listCountRecord(parser), "
                      "&MiniSchemaParser::checkListItem_Word", body)
        self.assertIn("const OpenCheck kOpen_leaf = {", tables)
        self.assertIn(", nullptr, 0, 1, false};", tables)
        # The member fills the head's particle; the wildcard is counted by nobody.
        self.assertIn("const OpenBranch kBranches_member[] = {\n    {1, &kModel_top, 2, nullptr, 0, false},", tables)
        self.assertIn('{0u, "any", 0, OCCURS_UNBOUNDED},', tables)

    def test_name_patterns(self):
        from parsergen import emit_cpp
        text = GOOD.replace("model top counter : child+\n", "") + self.CHECKS.replace(
            "item-check ids Word", "name-pattern Id NCName\nname-pattern Names item Name\nitem-check ids Names")
        files = emit_cpp.emit_all(loader.load(self.write(text)), "0" * 64, 1, "mini")
        header, tables = files["MiniSchemaParser.h"], files["MiniValidationTables.cpp"]
        # Matched as characters of the name classes, with no compiled pattern.
        self.assertIn("return matchNamePattern(NamePattern::NCName, text, length);", tables)
        self.assertIn("return matchNamePattern(NamePattern::Name, text, length);", tables)
        self.assertNotIn('PatternCheck check("")', tables)
        self.assertIn("return checkSimpleType_Names(item->text, item->length);", header)
        with self.assertRaisesRegex(loader.DefError, "name-pattern takes a name"):
            loader.load(self.write(GOOD + "name-pattern Id QName\n"))

    def test_errors(self):
        base = GOOD.replace("model top counter : child+\n", "") + self.CHECKS
        cases = [
            (base + "length child 3\n", "length of 'child', which is no list type"),
            (base + "length leaf 3\n", "length of leaf already given"),
            (GOOD + "length leaf 5\n", "length 5 is not in the length family"),
            (GOOD + "length-family 1\nlength leaf at-least 1 running=Nope\n", "unknown running check 'Nope'"),
            (base + "pattern Frag x\n", "check Frag already defined"),
            (GOOD + "substitution ghost child\n", "unknown type 'ghost'"),
            (base + "item-check leaf Frag\n", "no float item check 'Frag'"),
            (base.replace("item-check ids Word", "item-check ids Frag"), "no pattern item check 'Frag'"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertDefError(text, message)


class NameMapOrderTest(DefFixture):
    def test_folded_byte_order_with_a_fixed_tie_break(self):
        from parsergen import derived
        text = GOOD + "name element Top\nname element top_\nname element topa\n"
        inserts = derived.name_inserts(loader.load(self.write(text)))
        self.assertEqual([i.text for i in inserts], ["id", "child", "extra", "leaf", "Top", "top", "topa", "top_"])


if __name__ == "__main__":
    unittest.main()
