// COLLADA 1.5 documents imported by the stand-in host: each gives the scene its 1.4.1
// twin gives.
#include "importer/tests/HostProgramFixture.h"

namespace ImportTest {

class Collada15Import : public HostProgramTest {
protected:
    // Imports a document into an empty scene in metres; the dump's text.
    std::string import(const fs::path& source, const std::string& dump)
    {
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
        EXPECT_EQ(host("import '" + source.string() + "' --scene empty.json --dump " + dump), 0)
            << readFile(folder / "host.log");
        return readFile(folder / dump);
    }
};

// The importer's meshes and nodes, and the loader's document with a library of every
// kind (its 1.5 image has no format or size, which the import does not use).
TEST_P(Collada15Import, TwinsGiveTheSameScene)
{
    const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / GetParam();
    fs::path twin = source;
    twin.replace_filename(source.stem().string() + "-15.dae");
    const std::string scene14 = import(source, "imported14.json");
    const std::string scene15 = import(twin, "imported15.json");
    EXPECT_GT(scene14.size(), 100u);
    EXPECT_EQ(scene14, scene15);
}

INSTANTIATE_TEST_SUITE_P(Data, Collada15Import,
                         ::testing::Values("importer/tests/data/meshes.dae", "loader/tests/data/every-library.dae",
                                           "loader/tests/data/mesh.dae"),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace ImportTest
