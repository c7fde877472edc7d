/*
 * Puts the ExportHost interface in front of the main window, which is only forward declared here,
 * so code that includes this header does not depend on the window's own header.
 */
#pragma once
#include "window/export/exporthost.h"

class TForm1;

/// The main window as the export panel and the plot window see it (ExportHost).
class WindowExportHost : public melvo::ExportHost {
  public:
    // Only binds the reference and calls nothing on the form; the other methods need its pages and
    // session in place.
    explicit WindowExportHost(TForm1& form) : f_(form) {}
    melvo::IUiSeams& Seams() const override;
    void SetStatus(const std::string& line) override;
    std::string ProgramFolder() const override;
    std::string LastExportFolder() const override;
    void RememberExportFolder(const std::string& folder) override;
    std::string EventName() const override;
    std::array<std::string, 6> EventDateTexts() const override;
    melvo::TImage& Map() const override;
    const Ulonlat::Stations& Stations() const override;
    const UryuseiNew::SRcombTables& Combinations() const override;
    UryuseiNew::CombSelection CombSelection() const override;
    bool SxRMode() const override;
    std::optional<melvo::fit::FitOutcome> Answer() const override;
    std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why) override;
    const melvo::ShowerTable* Showers() override;

  private:
    // Not owned: the window must outlive this object, as every call goes through it.
    TForm1& f_;
};
