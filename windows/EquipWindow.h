// The equipment window and the equipment list the ending screen counts. Equipping comes with the
// game's menu windows; for now it is the empty modal frame that closes through its exit icon.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "windows/ModalWindow.h"

class EquipWindow : public ModalWindow {
public:
    // A piece of the content, or of the running game when `owned`.
    struct STRUCT_EQUIP_DATA : ::STRUCT_EQUIP_DATA {
        bool owned = false;
    };

    // Equipping allowed.
    static EquipWindow* create();
    // `canEquip` false: a view-only collection screen.
    static EquipWindow* create(bool canEquip);
    // When a script opened the window (`openedByEvent`), closing continues it in a field scene
    // delegate.
    void setDelegate(pf::Node* node) { delegate = node; }

    // Replaces the list by the owned pieces and then the content's other pieces, those shown to
    // the party leader within the game's extra level or, with `all`, every one; sorted by rarity,
    // then number. Only the owned pieces when the database does not open.
    static void setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all);

    bool openedByEvent = false;
    bool canEquip = true;

protected:
    friend class ModalWindow;
    EquipWindow() = default;
    bool init(bool equipping);
    void reportClosing() override;
};
