#include "field/CEvent.h"

#include "platform/core/Ref.h"

CEvent* CEvent::create(const std::string& fileName, int eventNo) {
    CEvent* event =
        pf::autoreleasedIfInitialised(new CEvent(), [&](CEvent& e) { return e.initWithFile(fileName); });
    if (event) event->eventNo = eventNo;
    return event;
}
