#include "field/CEvent.h"

CEvent* CEvent::create(const std::string& fileName, int eventNo) {
    auto* event = new CEvent();
    if (!event->initWithFile(fileName)) {
        delete event;
        return nullptr;
    }
    event->autorelease();
    event->eventNo = eventNo;
    return event;
}
