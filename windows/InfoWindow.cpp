#include "windows/InfoWindow.h"

InfoWindow* InfoWindow::create(const std::string& page) { return make<InfoWindow>(page); }

bool InfoWindow::init(const std::string& page) {
    page_ = page;
    return initWindow({0, 0, 0, 236});
}
