#pragma once
#include <QImage>
#include <string>
#include <vector>

#include "support/guitest.h"

namespace melvo::test {

/// The main window with a plain georeference (1 km per pixel, the origin at pixel
/// (300, 300), north up) and a white picture, so that drawings land on known pixels.
struct DrawingsFixture : GuiFixture {
    void SetUp() override {
        Start();
        MapGeoref& g = form->state.georef;
        g.mapRefB.x = 300;
        g.mapRefB.y = 300;
        g.mapRefBkm.x = 0;
        g.mapRefBkm.y = 0;
        g.kmPerPixelX = 1;
        g.kmPerPixelY = -1;
        form->cbx("cbxAutoErase")->setChecked(false);
        Blank();
        seams.messages.clear();
    }

    void Blank() {
        QImage white(600, 600, QImage::Format_RGB32);
        white.fill(Qt::white);
        form->Image1()->SetPicture(white);
    }
    QImage Picture() const { return form->Image1()->Picture(); }
    QColor Pixel(int column, int row) const { return Picture().pixelColor(column, row); }
    /// Pixels that are not white within columns x0..x1-1 and rows y0..y1-1.
    int Drawn(int x0, int y0, int x1, int y1) const {
        const QImage img = Picture();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixelColor(x, y) != QColor(Qt::white)) ++n;
        return n;
    }

    struct Source {
        std::string name;
        double x, y;
    };
    /// Replaces the source list and the items of rgSource; selects item chosen.
    void SetSources(const std::vector<Source>& list, int chosen) {
        auto* rg = form->rg("rgSource");
        rg->ClearItems();
        Ulonlat::Stations st = form->session.Stations();
        st.nSource = static_cast<int>(list.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            Ulonlat::Tgeopos& s = st.sourceList[static_cast<int>(k) + 1];
            s.name = list[k].name;
            s.x = list[k].x;
            s.y = list[k].y;
            s.inUse = true;
            rg->AddItem(QString::fromStdString(list[k].name));
        }
        form->session.UseStations(st);
        rg->SetItemIndex(chosen);
    }
    /// A residual map as long work gives back the store of its last whole scan.
    void UseStore(melvo::ScanStore store) {
        form->session.AdoptWork(form->session.Snapshot(), std::move(store));
    }

    /// The trail solution of the drawing edits.
    void SetSolution(const std::string& x, const std::string& y, const std::string& z,
                     const std::string& phi, const std::string& theta, const std::string& vel) {
        form->SetText("edXdraw", x);
        form->SetText("edYdraw", y);
        form->SetText("edZdraw", z);
        form->SetText("edPHIdraw", phi);
        form->SetText("edTHdraw", theta);
        form->SetText("edVelDraw", vel);
    }
};

}  // namespace melvo::test
