/*
 * Runs the export panel from the user's side: load a table, fit a trail, answer the save dialog,
 * then read the written files back from disk. One chosen .kml name yields four files with the same
 * stem, and each is checked with a parser or by its text. Other tests cover the map picture and
 * the export after the automatic fit, whose result the session keeps and the files must match. A
 * fit has to come before an export; without one the user only gets a message.
 */
#include <QFile>
#include <QPushButton>
#include <QXmlStreamReader>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/format.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "common/usersettings.h"
#include "support/guitest.h"
#include "window/export/exportpanel.h"

using melvo::test::GuiFixture;
namespace fs = std::filesystem;

namespace {

// The ASSERT checks in these helpers leave only the helper, not the test that called it; a test
// goes on after a failed Fit unless it checks for itself.
class ExportPanelTest : public GuiFixture {
  protected:
    /// The sample table fitted as a user does: load, three batches at 95 km.
    void Fit() {
        Start(true);
        seams.Answer("OpenDialog2",
                     melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
        Click("btnLoad");
        // The scroll bar counts in steps of 5 km, so 95 km is position 19.
        form->sbr("sbrZtry")->setValue(95 / 5);
        for (int b = 0; b < 3; ++b) Click("btn3scans");
        ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    }
    void ClickPanel(const char* name) {
        auto* b = form->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};

/// Element names of a KML file in the KML 2.2 namespace, with the text of each <name>.
struct KmlNames {
    int placemarks = 0;
    std::vector<std::string> names;
    bool namespaceOk = false;
};

// Reads the file as a stream and keeps only the names. It uses EXPECT because ASSERT needs a
// function without a return value; after a failed open the caller gets an empty KmlNames, and its
// own checks fail too.
KmlNames ReadKml(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    KmlNames k;
    // atEnd is also true after a parse error, so the loop ends on a broken file; hasError below
    // tells that case from a proper end.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"kml")
            k.namespaceOk = xml.namespaceUri() == u"http://www.opengis.net/kml/2.2";
        if (xml.name() == u"Placemark") ++k.placemarks;
        // This has to be the last check in the loop: readElementText moves the reader on to the
        // closing tag.
        if (xml.name() == u"name") k.names.push_back(xml.readElementText().toStdString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return k;
}

}  // namespace

TEST_F(ExportPanelTest, ExportSavesKmlGeoJsonAndTheSummaryAndRemembersTheFolder) {
    Fit();
    const fs::path out = fs::path(folders.programFolder()) / "results";
    fs::create_directories(out);
    seams.Answer("SaveDialogExport", (out / "sample.kml").string());
    ClickPanel("btnExport");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    // Proposed from the table's event name, beside the program before any export.
    ASSERT_FALSE(seams.shown.empty());
    EXPECT_EQ(seams.shown.back().fileName,
              melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.kml"));

    const KmlNames kml = ReadKml((out / "sample.kml").string());
    EXPECT_TRUE(kml.namespaceOk);
    for (const char* n : {"FUKUI", "TSUKUBA", "HAMAMATSU", "NAGOYA", "begin", "end",
                          "FUKUI-UTSUNOMIYA", "Echo paths"})
        EXPECT_NE(std::find(kml.names.begin(), kml.names.end(), n), kml.names.end()) << n;
    // The other three files take their names from sample.kml, with only the extension changed.
    const auto geo = nlohmann::json::parse(melvo::ReadWholeFile((out / "sample.geojson").string()));
    EXPECT_EQ(geo["type"], "FeatureCollection");
    const auto summary =
        nlohmann::json::parse(melvo::ReadWholeFile((out / "sample.json").string()));
    EXPECT_EQ(summary["event"], "echo_20060801_2108_23");
    EXPECT_EQ(summary["echoes"].size(), 16u);
    // The height set as 95 km comes out in metres, and the fit has left it where the scroll bar
    // put it.
    EXPECT_NEAR(summary["mirror"]["height_m"].get<double>(), 95000.0, 0.5);
    const std::string text = melvo::ReadWholeFile((out / "sample.txt").string());
    // The time is that of the table's name, 20060801_2108_23, and the lines of the text file end
    // in CRLF.
    EXPECT_NE(text.find("time       2006-08-01 21:08:23 JST\r\n"), std::string::npos) << text;

    // The folder is remembered in the user's settings file, not in melvo.ini.
    EXPECT_EQ(
        melvo::UserSettings(folders.userSettingsPath()).Get(melvo::userkeys::kLastExportFolder),
        out.string());
    seams.Answer("SaveDialogExport", "");  // cancelled: nothing written
    ClickPanel("btnExport");
    // The proposal joins the remembered folder with the event name again; the name sample.kml
    // chosen last time is not reused.
    EXPECT_EQ(seams.shown.back().fileName, (out / "echo_20060801_2108_23.kml").string());
    EXPECT_FALSE(fs::exists(out / "echo_20060801_2108_23.kml"));
}

TEST_F(ExportPanelTest, WithoutAFitOrWithAnUnwritableFolderTheUserIsTold) {
    Start(true);
    ClickPanel("btnExport");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("no fitted trail"), std::string::npos) << seams.messages[0];
    // Fit asserts that there are no messages, so the expected one is removed first, and the old
    // window is closed before a new one starts.
    seams.messages.clear();
    form.reset();
    Fit();
    // The folder "missing" is never created: the export does not make it, and the message has to
    // name the path that failed.
    seams.Answer("SaveDialogExport",
                 melvo::PathJoin(folders.programFolder(), "missing/sample.kml"));
    ClickPanel("btnExport");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("missing/sample.kml"), std::string::npos) << seams.messages[0];
}

// Button and dialog are the same for both pictures; the extension of the chosen file decides the
// format.
TEST_F(ExportPanelTest, TheMapIsSavedAsPngAndAsSvg) {
    Fit();
    Click("btnLoadImage");
    Click("btnDrawHiseki");
    const std::string png = melvo::PathJoin(folders.programFolder(), "map.png");
    const std::string svg = melvo::PathJoin(folders.programFolder(), "map.svg");
    seams.Answer("SaveDialogMap", png);
    ClickPanel("btnSaveMap");
    seams.Answer("SaveDialogMap", svg);
    ClickPanel("btnSaveMap");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    const QImage saved(QString::fromStdString(png));
    // Images of different pixel formats do not compare equal, and a PNG may load in another format
    // than the one drawn, so both are converted first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              form->Image1()->Picture().convertToFormat(QImage::Format_RGB32));
    const std::string text = melvo::ReadWholeFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // The closing quote is left out, so a unit or decimals after 600 still match. The <image>
    // element shows that the loaded map picture is embedded.
    EXPECT_NE(text.find("width=\"600"), std::string::npos);
    EXPECT_NE(text.find("<image"), std::string::npos);
}

// After the automatic fit the export carries what that fit knows beyond the trail: its
// flags, its outlier, its one-sigma ellipse; and the orbit and shower verdict of the trail.
TEST_F(ExportPanelTest, AfterTheAutomaticFitTheExportHasItsFlagsEllipseAndOrbit) {
    Fit();
    form->SetText("edAutoFitDraws", "0");
    Click("btnAutoFit");
    // The automatic fit runs on a worker; LastFit is read only after this wait, when the result
    // has been handed over.
    form->AutoFit().AutoFitWaitForWorker();
    ASSERT_TRUE(form->session.LastFit().has_value());
    const melvo::fit::FitOutcome& fit = *form->session.LastFit();
    const fs::path out = fs::path(folders.programFolder()) / "auto";
    fs::create_directories(out);
    seams.Answer("SaveDialogExport", (out / "auto.kml").string());
    ClickPanel("btnExport");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();

    const auto summary = nlohmann::json::parse(melvo::ReadWholeFile((out / "auto.json").string()));
    // The flags are compared with those in the session, not with fixed words, so the test holds
    // whatever this fit reports.
    EXPECT_EQ(summary["flags"].get<std::vector<std::string>>(), fit.flags);
    ASSERT_TRUE(summary["orbit"].is_object()) << summary.dump(1);
    EXPECT_GT(summary["orbit"]["q_au"].get<double>(), 0.0);
    EXPECT_TRUE(summary["shower"].is_string());
    const KmlNames kml = ReadKml((out / "auto.kml").string());
    EXPECT_NE(std::find(kml.names.begin(), kml.names.end(), "mirror point, one sigma"),
              kml.names.end());
    // Whether the fit finds an outlier is left open; the label is looked for only if there is one.
    if (fit.outlier) {
        const std::string text = melvo::ReadWholeFile((out / "auto.txt").string());
        EXPECT_NE(text.find("outlier    " + fit.outlier->label), std::string::npos) << text;
    }
}

// The export is the automatic fit's answer right after it, whatever ran before it: after a
// fresh load (the fit writes no "cal theta" field, yet its trail is exported, not "no fitted
// trail yet") and after three batches (not the old scans' dip and speed).
TEST_F(ExportPanelTest, AfterAnAutomaticFitTheExportIsThatFit) {
    for (const bool batchesFirst : {false, true}) {
        SCOPED_TRACE(batchesFirst ? "three batches, then auto fit" : "load, then auto fit");
        if (batchesFirst) {
            Fit();
        } else {
            // The same steps as Fit but without the three batches, so no earlier scan can supply
            // the trail.
            Start(true);
            seams.Answer("OpenDialog2",
                         melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
            Click("btnLoad");
            form->sbr("sbrZtry")->setValue(95 / 5);
        }
        form->SetText("edAutoFitDraws", "0");
        Click("btnAutoFit");
        form->AutoFit().AutoFitWaitForWorker();
        ASSERT_TRUE(form->session.LastFit().has_value());
        // A copy, so the values compared below do not change with the session during the export.
        const melvo::fit::FitOutcome fit = *form->session.LastFit();
        // Each pass has its own folder, so the second cannot pass on files left by the first.
        const fs::path out =
            fs::path(folders.programFolder()) / (batchesFirst ? "afterScans" : "fresh");
        fs::create_directories(out);
        seams.Answer("SaveDialogExport", (out / "fit.kml").string());
        ClickPanel("btnExport");
        ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
        const auto summary =
            nlohmann::json::parse(melvo::ReadWholeFile((out / "fit.json").string()));
        // The JSON keeps the full value of the speed, so it must agree as a double; the text file
        // rounds, so there the fit's values are formatted in the same way, dip to three decimals
        // and speed to two.
        EXPECT_DOUBLE_EQ(summary["speed_kms"].get<double>(), fit.trail.velKms);
        const std::string text = melvo::ReadWholeFile((out / "fit.txt").string());
        EXPECT_NE(text.find(melvo::Format("dip %.3f deg", fit.trail.thetaDeg)), std::string::npos)
            << text;
        EXPECT_NE(text.find(melvo::Format("speed      %.2f km/s", fit.trail.velKms)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("model      earth fit"), std::string::npos) << text;
    }
}
