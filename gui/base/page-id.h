// The main window's 37 pages: their fixed indices (the page number used in
// navigation, the stack and the back-stack) and the subsystem that owns each.
#pragma once

namespace OrvoUi {

// The interface's subsystems that own pages, numbered as everywhere else.
enum class Subsystem
{
    Shell = 4,
    Profiles = 6,
    Connection = 7,
    Provisioning = 9,
    Preferences = 10,
    Monitoring = 11,
};

enum class PageId : int
{
    Home = 0,
    AddConnection = 1,
    Log = 2,
    SettingsMenu = 3,
    Servers = 4,
    ConnectionHub = 5,
    Dns = 6,
    SiteSplit = 7,
    KillSwitch = 8,
    Application = 9,
    Backup = 10,
    About = 11,
    Plans = 12,
    ServerSetup = 13,
    Language = 14,
    ServerCard = 15,
    Protocols = 16,
    Share = 17,
    OvpnInstall = 18,
    ProtocolSettings = 19,
    AppSplit = 20,
    ShareConnection = 21,
    ShareFullAccess = 22,
    KillSwitchExceptions = 23,
    Logging = 24,
    LogViewer = 25,
    News = 26,
    NewsItem = 27,
    Theme = 28,
    ProtoClient = 29,
    Subscriptions = 30,
    Hysteria = 31,
    Geo = 32,
    Health = 33,
    Networks = 34,
    History = 35,
    Quality = 36,
};

inline constexpr int kPageCount = 37;

struct PageInfo
{
    PageId id;
    Subsystem owner;
    const char* name;    // English, for logs and file names
    const char* title;   // what a person reads, English
    const char* titleRu; // its Russian twin
};

// Indexed by page number.
extern const PageInfo kPages[kPageCount];

constexpr int pageIndex(PageId id)
{
    return static_cast<int>(id);
}

// nullptr outside 0..36.
const PageInfo* pageInfo(int index);

// "Client shell", "Server profiles", ...
const char* subsystemName(Subsystem owner);

} // namespace OrvoUi
