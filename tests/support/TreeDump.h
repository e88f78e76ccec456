// Node trees as text, for tests that check what a scene or a window holds.
//
// One node a line, children in drawing order, two spaces of indentation a level:
//
//   Scene size=320,480
//     Sprite z=1 pos=160,240 size=64,96 anchor=0.5,0.5 image=chara.png
//     Label tag=7 pos=10,460 size=120,16 text="Hello"
//
// A line starts with the node's class: its own, so a game class shows its name (engine classes
// without "pf::"). The fields follow in this order:
//   tag, name, z (local drawing order), pos, size, anchor, scale (one number when both axes agree,
//   else "x,y"), rot (degrees), color (r,g,b), opacity, visible (true/false),
//   image (sprites, nine slices and batches: the sprite-frame or file name it was given, else its
//   texture's file as found through the search paths), text (labels).
// Numbers have at most three decimals and no trailing zeros ("0.5", "33.333", "-2"). Texts with
// blanks or quotes are quoted with \" \\ \n escapes; a label's text is always quoted. A field at its
// default (tag -1, no name, z 0, pos, size and anchor 0,0, scale 1, rot 0, color 255,255,255,
// opacity 255, visible true) is left out unless asked for; a label's text is always written.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pf {
class Node;
}

namespace testenv {

enum class Field { Tag, Name, Order, Position, Size, Anchor, Scale, Rotation, Color, Opacity, Visible, Image, Text };

struct TreeDumpOptions {
    std::set<Field> only{};     // the fields written; empty for every field
    int maxDepth = -1;          // levels below the node that are included; -1 for the whole subtree
    bool withDefaults = false;  // also write the fields that hold their default value
};

std::string dumpTree(const pf::Node* node, const TreeDumpOptions& options = {});

// Compares the node's tree with an expected text in the dump's form. Each expected line names a
// class and the fields it checks, in any order: a field that a line leaves out is not compared, so
// "Sprite image=a.png" checks the class and the image alone, and "pos=0,0" checks a default. The
// tree must hold exactly the nodes listed, to options.maxDepth when that is set. Blank lines and
// the text's common indentation are ignored, so a raw string can be indented with the code. On a
// mismatch the message shows the lines that differ (- expected, + actual, the actual ones with the
// fields of the expected line they stand against) and then the whole tree, written with `options`.
::testing::AssertionResult treeMatches(const pf::Node* node, const std::string& expected,
                                       const TreeDumpOptions& options = {});

// A non-fatal failure at the caller's line when the tree does not match. The caller's file and
// line come from the compiler's built-ins: clang 14 has no std::source_location with libstdc++.
void expectTree(const pf::Node* node, const std::string& expected, const TreeDumpOptions& options = {},
                const char* callerFile = __builtin_FILE(), int callerLine = __builtin_LINE());

}  // namespace testenv
