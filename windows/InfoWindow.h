// The notice window for one local HTML page. The page view comes with the game's menu windows;
// for now it is the empty modal frame that closes through its exit icon.
#pragma once

#include <string>

#include "windows/ModalWindow.h"

class InfoWindow : public ModalWindow {
public:
    static InfoWindow* create(const std::string& page);

    // The opener sets it; when it is the field scene, closing continues the waiting script.
    using ModalWindow::delegate;
    const std::string& getPage() const { return page_; }

protected:
    friend class ModalWindow;
    InfoWindow() = default;
    bool init(const std::string& page);
    void reportClosing() override { continueScriptOfDelegate(); }

private:
    std::string page_;
};
