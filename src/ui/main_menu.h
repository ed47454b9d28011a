// The main window's menu bar as data: every menu and item with its object name,
// caption, parent menu, action and, for dialog commands, the dialog and the
// settings made on it before it is shown.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

struct ParameterStore;

enum class MenuAction : std::uint8_t {
    Submenu,
    Dialog,          // show the dialog `form` modally
    ProjectFolder,   // the folder picker for the project folder
    HighwayFile,
    TransitFile,
    Run,
    SaveParameters,
    Exit,
    History,         // the History box, not modal
    HelpIndex,
};

struct MenuSetting {
    std::string_view name;
    int value;
};

struct MenuItem {
    std::string_view name;     // "Project1"
    std::string_view caption;  // "Project &Folder..."
    std::string_view parent;   // the menu it stands in; "" for the menu bar
    MenuAction action;
    std::string_view form;     // Dialog: the dialog's object name
    std::vector<MenuSetting> settings;
    // Off while a run is active (a menu: with everything in it).
    bool offInRun = false;
    // After the dialog closes the transit use is shown again (Logit Nests).
    bool updatesTransitUse = false;
};

// Every menu and item, each menu before its items, in the order shown.
std::span<const MenuItem> MainMenu();
const MenuItem* FindMenuItem(std::string_view name);

// The add-times items of modes 3..8 under Parameters > Mode Split > Add Times
// Expressions: their object names, and their captions once the Mode Split menu
// has opened ("Add " + the mode's name + " Times...").
std::string_view AddTimesItem(int mode);
std::string AddTimesCaption(const ParameterStore& params, int mode);

}  // namespace kez
