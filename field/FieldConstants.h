// The fixed tags, drawing orders and action tags by which code finds the field scene's children,
// and the field's tile geometry. `Dungeon` inherits them, so inside the scene and through
// `Dungeon::` they read as its own; code that needs only these names reads them here.
#pragma once

struct FieldConstants {
    // ---- the scene's frame: bands, HUD and map ----
    enum Tag : int {
        TAG_MESSAGE_WINDOW = 12,  // in hudLayer
        TAG_TELOP_LAYER = 14,     // in hudLayer
        TAG_CHOICE_WINDOW = 15,   // in hudLayer, one or more
        TAG_JUMP_BUTTONS = 16,    // in hudLayer
        TAG_BATTLE_LAYER = 24,
        TAG_ENEMY_GAUGE = 25,
        TAG_MODAL_WINDOW = 30,  // while one exists the field opens no window and ignores taps
        TAG_TAP_MARK = 50,      // on tiledMap
        TAG_BLOCKER = 999,      // in mapMenuLayer (a menu) and mapNameLayer (a colour layer)
        TAG_FRAME_LINE = 1000,  // in both band layers
        TAG_MAP_NAME_LABEL = 1001,  // in mapNameLayer
    };
    enum ZOrder : int {
        Z_TILED_MAP = 1,
        Z_BAND = 999,
        Z_BAND_CONTENT = 1000,
        Z_CURSOR = 1000,  // on tiledMap
        Z_WINDOW = 1005,  // hudLayer and the modal windows
        Z_BLOCKER = 2000,
    };
    static constexpr float TILE_SIZE = 32;
    static constexpr int AREA_TILES = 10;  // the field shows one 10 x 10-tile area at a time

    // ---- waits ----

    // Script waits that a jump button cuts short run with this action tag on the field scene.
    static constexpr int ACTION_TAG_SCRIPT_WAIT = 40;
    static constexpr int TAG_TAP_CATCHER = 18;
    static constexpr int Z_TAP_CATCHER = 1000;

    // ---- flags, strings, variables and timers ----

    // The caption band of "#文字列追加:", a child of the field scene.
    static constexpr int TAG_CAPTION_BAND = 23;
    static constexpr int Z_CAPTION_BAND = 2002;

    // ---- messages ----

    // Children of the field scene that the message window places.
    static constexpr int Z_TACHIE = 999;
    static constexpr int Z_MESSAGE_BACKLOG = 2100;

    // ---- telops, choices, jump buttons and confirm dialogs ----

    // The text-input window of the user-input command, a child of the field scene.
    static constexpr int TAG_TEXT_INPUT_WINDOW = 21;
    // The full-screen item that takes the taps of the first moments after a choice or a dialog.
    static constexpr int Z_INPUT_BLOCK = 2000;

    // ---- characters, movement, the enemy gauge, battles, treasures ----

    static constexpr int Z_BALLOON = 1000;  // on tiledMap, attached or waiting for a tap
    // A one-shot jump or shake of an event: taps and moves wait until it is over.
    static constexpr int ACTION_TAG_EVENT_JUMP = 41;
    static constexpr int Z_ENEMY_GAUGE = 1000;
    static constexpr int Z_TREASURE = 999;  // on tiledMap

    // ---- talks and text input ----

    // The talk window, a child of the field scene below the HUD layer.
    static constexpr int TAG_TALK_WINDOW = 26;
    static constexpr int Z_TALK_WINDOW = 1000;

    // ---- screenshots and the tap image ----

    static constexpr int TAG_TAP_IMAGE = 17;  // the background, and the menu inside it
    static constexpr int Z_TAP_IMAGE = 2000;

    // ---- achievements ----

    static constexpr int TAG_ACHIEVEMENT_BANNER = 19;
    static constexpr int Z_ACHIEVEMENT_BANNER = 2000;

    // ---- the ending screen ----

    static constexpr int TAG_ENDING_LAYER = 20;

    // ---- effects on events and shadows, map information, screen ----

    static constexpr int TAG_SCREEN_FLASH = 51;         // colour layers named by "レイヤー:"
    static constexpr int TAG_SCREEN_EFFECT_FRAME = 52;  // the black frame around the field
    static constexpr int Z_SCREEN_EFFECT_FRAME = 1000;

    // ---- pictures and sheet animations ----

    // Sheet animations of the animation command are named by this and their tag.
    static constexpr const char* kAnimationNamePrefix = "anim_";

    // ---- grid effects, shaders, masks and particles ----

    static constexpr int TAG_MASK = 22;            // the clipping node of the mask
    static constexpr int TAG_MASK_DARKNESS = 1;    // in the mask
    static constexpr int Z_MASK = 1000;            // when "レイヤー:" names no layer
    static constexpr int Z_PARTICLE = 999;         // on the field scene, likewise
    static constexpr int Z_PARTICLE_ON_MAP = 1000; // on tiledMap

    // ---- menu commands, the map change, security points ----

    // The node a menu-bar slot enters with, a child of the field scene tagged with the slot.
    static constexpr int Z_MENU_ENTRANCE = 2001;
    // The cover a map change fades in over the leaving field.
    static constexpr int Z_MAP_CHANGE_COVER = 2010;
    // The menu that holds the security gauge until the player taps it away.
    static constexpr int TAG_SECURITY_GAUGE_MENU = 27;
    static constexpr int Z_SECURITY_GAUGE_MENU = 1000;
};
