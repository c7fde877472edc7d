#include "support/guitest.h"

#include <QAbstractButton>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace melvo::test {

bool ScriptedSeams::ExecuteDialog(TFileDialog& dialog) {
    shown.push_back(dialog);
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName;
        return false;
    }
    const auto a = answers.front();
    answers.pop_front();
    if (!a.dialog.empty()) {
        EXPECT_EQ(a.dialog, dialog.objectName);
    }
    if (a.fileName.empty()) return false;
    dialog.fileName = a.fileName;
    return true;
}

TempFolders::TempFolders() {
    std::random_device rd;
    root_ = (fs::temp_directory_path() / ("melvo_test_" + std::to_string(rd()))).string();
    program_ = root_ + "/prog";
    work_ = root_ + "/work";
    fs::create_directories(program_);
    fs::create_directories(work_);
}

TempFolders::~TempFolders() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void TempFolders::CopyFromBin(const std::string& name) const {
    fs::copy_file(fs::path(MELVO_BIN_DIR) / name, fs::path(program_) / name,
                  fs::copy_options::overwrite_existing);
}

void TempFolders::CopyAllData() const {
    for (const char* dir : {"samples", "maps"}) {
        const fs::path src = fs::path(MELVO_SOURCE_DIR) / dir;
        if (!fs::exists(src)) continue;
        for (const auto& e : fs::directory_iterator(src))
            if (e.is_regular_file() && e.path().filename() != "README.md")
                fs::copy_file(e.path(), fs::path(program_) / e.path().filename(),
                              fs::copy_options::overwrite_existing);
    }
}

void TempFolders::Write(const std::string& path, const std::string& text) const {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string TempFolders::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void GuiFixture::Start(bool withData, bool runFormCreate) {
    if (withData) folders.CopyAllData();
    AppContext ctx{folders.programFolder(), folders.workingDir(), &seams,
                   folders.userSettingsPath()};
    form = std::make_unique<TForm1>(ctx);
    if (runFormCreate) form->RunHandler(&TForm1::FormCreate, form.get());
}

void GuiFixture::StartSetter(bool runFormCreate) {
    celestial = std::make_unique<UcelestialNew::CelestialUnit>();
    setter = std::make_unique<TFormRyuseiSetter>(*celestial, *form);
    form->SetRyuseiSetter(setter.get());
    if (runFormCreate) setter->RunHandler(&TFormRyuseiSetter::FormCreate, setter.get());
}

void GuiFixture::Click(const QString& name) {
    Press(name);
    // Long work started by the click runs on its worker; a user would wait for its end.
    form->WaitForLongWork();
}

void GuiFixture::Press(const QString& name) {
    form->ctl<QAbstractButton>(name)->click();
}

void GuiFixture::ClickSetter(const QString& name) {
    setter->ctl<QAbstractButton>(name)->click();
}

std::vector<std::string> GuiFixture::MemoLines(const QString& name) const {
    return form->memo(name)->Lines();
}

}  // namespace melvo::test
