// "orbit / shower": the geocentric radiant, V_g, heliocentric orbit and shower membership of
// the drawn trail, and the shower table they are compared with.
#include "app/gui/tform1.h"
#include "common/parse.h"
#include "common/paths.h"
#include "sky/ucelestialnew.h"

std::optional<melvo::FittedOrbit> TForm1::FittedMeteor() {
    melvo::FlatTrail drawn;
    melvo::EventTime t;
    if (!melvo::TryStrToFloat(Text("edXdraw"), drawn.xKm) ||
        !melvo::TryStrToFloat(Text("edYdraw"), drawn.yKm) ||
        !melvo::TryStrToFloat(Text("edZdraw"), drawn.zKm) ||
        !melvo::TryStrToFloat(Text("edPHIdraw"), drawn.phiDeg) ||
        !melvo::TryStrToFloat(Text("edTHdraw"), drawn.thetaDeg) ||
        !melvo::TryStrToFloat(Text("edVelDraw"), drawn.velKms) ||
        !melvo::TryStrToInt(Text("edYear2"), t.year) ||
        !melvo::TryStrToInt(Text("edMonth2"), t.month) ||
        !melvo::TryStrToInt(Text("edDay2"), t.day) ||
        !melvo::TryStrToInt(Text("edHour2"), t.hour) ||
        !melvo::TryStrToInt(Text("edMinute2"), t.minute) ||
        !melvo::TryStrToFloat(Text("edSecond2"), t.second))
        return std::nullopt;
    // The observation time is the table's, in Japan standard time like the map's radiant.
    t.tzHours = UcelestialNew::jstHours;
    return melvo::OrbitOfDrawnSolution(drawn, stations.sourceList[1],
                                       lastEarthFit ? &*lastEarthFit : nullptr, nullptr, t,
                                       Showers(), melvo::AssociationSettings{});
}

const melvo::ShowerTable* TForm1::Showers() {
    if (!showerTable) {
        melvo::ShowerTable shipped;
        std::string message;
        if (!melvo::ReadShowerTable(
                melvo::PathJoin(Context().programFolder, melvo::kEstablishedShowersFile), shipped,
                message))
            return nullptr;
        showerTable = std::move(shipped);
    }
    return &*showerTable;
}

bool TForm1::LoadShowers(const std::string& path, std::string& message) {
    melvo::ShowerTable t;
    if (!melvo::ReadShowerTable(path, t, message)) return false;
    showerTable = std::move(t);
    return true;
}

void TForm1::btnOrbitClick(QObject* /*Sender*/) {
    melvo::TMemo* m = memo("MemoOrbit");
    m->Clear();
    const std::optional<melvo::FittedOrbit> f = FittedMeteor();
    if (!f) {
        m->Add("orbit: no drawn trail (edXdraw .. edVelDraw) or no observation time");
        return;
    }
    for (const std::string& line : melvo::FittedOrbitLines(*f, Showers())) m->Add(line);
}
