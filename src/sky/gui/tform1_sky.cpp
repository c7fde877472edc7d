#include <stdexcept>

#include "app/gui/tform1.h"
#include "sky/gui/tformryuseisetter.h"

void TForm1::btnShowRyuseiSetterClick(QObject* /*Sender*/) {
    if (!FormRyuseiSetter) throw std::logic_error("the known-meteor window has not been created");
    const char* from[] = {"edYear2", "edMonth2", "edDay2", "edHour2", "edMinute2", "edSecond2"};
    const char* to[] = {"edYEAR", "edMONTH", "edDAY", "edHOUR", "edMINUTE", "edSECOND"};
    for (int k = 0; k < 6; ++k) FormRyuseiSetter->SetText(to[k], Text(from[k]));
    // Not modal: both windows stay usable.
    FormRyuseiSetter->show();
    FormRyuseiSetter->raise();
    FormRyuseiSetter->activateWindow();
}
