#include "plot/maptable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The rows of the map table that scripts/make_maps.py renders the pictures from.
std::vector<std::string> ScriptMapTable() {
    std::ifstream in(std::string(MELVO_SOURCE_DIR) + "/scripts/make_maps.py");
    std::vector<std::string> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.find("# BEGIN MAP TABLE") != std::string::npos)
            inTable = true;
        else if (line.find("# END MAP TABLE") != std::string::npos)
            break;
        else if (inTable && !line.empty() && line.find("\"\"\"") == std::string::npos)
            rows.push_back(line);
    }
    return rows;
}

}  // namespace

TEST(MapTable, ChoiceIndexSelectsTheMap) {
    struct Case {
        int itemIndex;
        const char* file;
    };
    const Case cases[] = {{0, "ROdurudIdodarovuZav.ovi"},
                          {1, "Kanto4kenMap.png"},
                          {-1, "ROdurudIdodarovuZav.ovi"},
                          {2, "ROdurudIdodarovuZav.ovi"}};
    for (const auto& c : cases)
        EXPECT_STREQ(melvo::MapTableEntry(c.itemIndex).pictureFile, c.file) << c.itemIndex;
}

TEST(MapTable, ReferencePointsAreThoseThePicturesWereRenderedWith) {
    const std::vector<std::string> rows = ScriptMapTable();
    ASSERT_EQ(rows.size(), melvo::kMapTable.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::istringstream in(rows[k]);
        std::string choice, file;
        double step = 0, lonA = 0, latA = 0, lonB = 0, latB = 0;
        int colA = 0, rowA = 0, colB = 0, rowB = 0;
        in >> choice >> file >> step >> lonA >> latA >> colA >> rowA >> lonB >> latB >> colB >>
            rowB;
        ASSERT_FALSE(in.fail()) << rows[k];
        const melvo::MapTableRow& m = melvo::kMapTable[k];
        EXPECT_EQ(choice, m.choice);
        EXPECT_EQ(file, m.pictureFile);
        EXPECT_EQ(lonA, m.lonA) << choice;
        EXPECT_EQ(latA, m.latA) << choice;
        EXPECT_EQ(colA, m.columnA) << choice;
        EXPECT_EQ(rowA, m.rowA) << choice;
        EXPECT_EQ(lonB, m.lonB) << choice;
        EXPECT_EQ(latB, m.latB) << choice;
        EXPECT_EQ(colB, m.columnB) << choice;
        EXPECT_EQ(rowB, m.rowB) << choice;
    }
}

TEST(MapTable, GeorefHoldsTheTableRow) {
    const Ulonlat::Tgeopos origin = [] {
        Ulonlat::Tgeopos o;
        o.lon = 136.18;
        o.lat = 35.95;
        return o;
    }();
    melvo::MapGeoref g;
    melvo::SetMapGeoref(melvo::MapTableEntry(1), origin, g);
    EXPECT_EQ(g.mapRefA.lon, 139.0);
    EXPECT_EQ(g.mapRefA.lat, 35.0);
    EXPECT_EQ(g.mapRefA.x, 91.0);
    EXPECT_EQ(g.mapRefA.y, 490.0);
    EXPECT_EQ(g.mapRefB.lon, 140.0);
    EXPECT_EQ(g.mapRefB.y, 167.0);
    EXPECT_LT(g.kmPerPixelY, 0.0);
    EXPECT_GT(g.kmPerPixelX, 0.0);
}
