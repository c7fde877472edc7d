#include "window/app/resultpanel.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QVBoxLayout>

ResultPanel::ResultPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("ResultPanel");
    setWindowTitle("melvo: result");
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("MemoResult");
    text_->setReadOnly(true);
    // Long lines (the automatic fit's) wrap at the panel's edge instead of running past it.
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(text_);
    auto* exportButton = new QPushButton("export", this);
    exportButton->setObjectName("btnResultExport");
    exportButton->setToolTip("Save this fit as KML, GeoJSON and its summary (as Ctrl+E)");
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (export_) export_();
    });
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    resize(640, 520);
}

void ResultPanel::SetLines(const std::vector<std::string>& lines) {
    QStringList all;
    for (const auto& l : lines) all << QString::fromStdString(l);
    const QString joined = all.join('\n');
    if (text_->toPlainText() != joined) text_->setPlainText(joined);
}

std::vector<std::string> ResultPanel::Lines() const {
    std::vector<std::string> out;
    for (const QString& l : text_->toPlainText().split('\n')) out.push_back(l.toStdString());
    return out;
}

void ResultPanel::SetExportAction(std::function<void()> action) {
    export_ = std::move(action);
}
