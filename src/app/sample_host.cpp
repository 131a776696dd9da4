// The sample host: invented players written with the record code of the
// door, a local drop file, a node data file and the module's configuration.
#include "app/sample_host.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "session/basic_text.h"
#include "session/door_context.h"
#include "door/error_log.h"
#include "door/kit_config.h"
#include "door/node_files.h"
#include "door/player_codec.h"
#include "door/startup.h"

namespace ostlin {

namespace {

// The widest host directory the configuration's 31-character field holds,
// with the backslash the door adds.
constexpr std::size_t kMaxConfigDir = 30;

struct PlayerSketch {
    const char* name;
    const char* longName;
    int level;
    bool female;
    bool horse;
    bool fairy;
    int children;
    const char* weapon;
    const char* armor;
};

// Names with colour codes, and one with trailing blanks kept in its length.
constexpr PlayerSketch kPlayers[] = {
    {"Thorne", "`2Thorne of the Northern Wood", 12, false, true, false, 2, "Broad Sword", "Chain Mail"},
    {"`#Lady Wren", "`#Lady Wren`2, Keeper of Songs", 40, true, false, true, 1, "Death Sword", "Armour of Wisdom"},
    {"Pip   ", "Pip the Stable Boy", 1, false, false, false, 0, "Stick", "Coat"},
    {"`0Garrick`2 Stone", "`0Garrick`2 Stone", 25, false, true, true, 0, "Huge Axe", "Plate Armour"},
    {"Selene", "Selene of the Silver Lake", 7, true, true, false, 3, "Short Sword", "Leather Vest"},
    {"Old Bram", "Old Bram the Ferryman", 33, false, false, false, 5, "Blood Sword", "Shadow Armour"},
};

PlayerRecord recordFrom(const PlayerSketch& p, int index) {
    PlayerRecord r;
    r.name = fitField(p.name, 20);
    r.longName = fitField(p.longName, 50);
    r.level = static_cast<std::int16_t>(p.level);
    r.maxHitPoints = static_cast<std::int16_t>(20 + p.level * 15);
    r.hitPoints = static_cast<std::int16_t>(r.maxHitPoints - index * 3);
    r.weaponNumber = static_cast<std::int16_t>(std::min(15, p.level / 3 + 1));
    r.weaponName = fitField(p.weapon, 20);
    r.armorNumber = static_cast<std::int16_t>(std::min(15, p.level / 3));
    r.armorName = fitField(p.armor, 20);
    r.forestFights = static_cast<std::int16_t>(15 - index);
    r.playerFights = 3;
    r.gold = 500 * p.level * p.level + 17;
    r.bank = 2000 * p.level;
    r.defense = static_cast<std::int16_t>(p.level * 4 + 1);
    r.strength = static_cast<std::int16_t>(p.level * 5 + 10);
    r.charm = static_cast<std::int16_t>(p.level / 2 + 3);
    r.gems = static_cast<std::int16_t>(p.level + index);
    r.experience = 1000 * p.level * p.level + index;
    r.sex = p.female ? 5 : 0;
    r.horse = p.horse ? 1 : 0;
    r.children = static_cast<std::int16_t>(p.children);
    // Host fields the door only carries: distinct values show that each comes
    // back where it was.
    r.hostInt74 = static_cast<std::int16_t>(-74 - index);
    r.hostInt76 = 76;
    r.hostInt103 = 103;
    r.hostInt123 = -123;
    r.hostInt125 = 125;
    r.hostInt129 = 129;
    r.hostByte154 = 154;
    r.hostByte155 = 155;
    r.hostByte163 = 163;
    r.hostInt164 = 164;
    r.hostInt166 = -166;
    r.hostInt168 = 168;
    r.hostByte170 = 170;
    r.hostInt171 = 171;
    r.hostText173 = fitField("Hm", 5);
    r.hostByte179 = 179;
    r.hostText182 = fitField("Seen at the Inn", 25);
    r.hostInt208 = 208;
    r.hostInt212 = 212;
    r.hostByte214 = 214;
    r.hostByte215 = 215;
    r.hostBytes216 = {2, 1, 6, static_cast<std::uint8_t>(index)};
    r.hostByte220 = 220;
    r.hostInt221 = -221;
    r.hostLong223 = 223223223;
    r.hostInt227 = 227;
    r.hostInt229 = 229;
    r.hostByte231 = 231;
    r.hostByte232 = 232;
    r.hostByte233 = 233;
    r.hostByte234 = 234;
    r.hostByte235 = 235;
    return r;
}

// The record as stored: the name's length byte counts its trailing blanks,
// as the host game may write it.
std::string storedRecord(const PlayerSketch& p, const PlayerRecord& r) {
    std::string record = encodePlayer(r);
    record[0] = static_cast<char>(std::string_view(p.name).size());
    return record;
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The module's directory as the command line carries it. The door finds its
// switches anywhere in the line, so a path that holds one of them (/home/nina
// holds "/N" once upper-cased) is written with backslashes instead.
std::string moduleDirArgument(const std::string& dir) {
    const std::string line = upper(dir);
    for (const char* sw : {"/N", "/M", "/DB", "/HS", "/CP"}) {
        if (line.find(sw) != std::string::npos) {
            std::string dos = dir;
            std::replace(dos.begin(), dos.end(), '/', '\\');
            return dos;
        }
    }
    return dir;
}

}  // namespace

std::vector<SamplePlayer> samplePlayers() {
    std::vector<SamplePlayer> players;
    int index = 0;
    for (const PlayerSketch& p : kPlayers) players.push_back({recordFrom(p, index++), p.fairy});
    return players;
}

std::string sampleDropFile(const SampleHostOptions& o) {
    const std::vector<SamplePlayer> players = samplePlayers();
    const SamplePlayer& player = players.at(static_cast<std::size_t>(o.playerIndex));
    DoorContext values;
    values.playerRecordNumber = static_cast<std::int16_t>(o.playerIndex + 1);
    values.ansi = o.ansi;
    values.fairy = o.fairy.value_or(player.fairy);
    values.minutesLeft = static_cast<std::int16_t>(o.minutes);
    values.dropPlayerName = fitField(rtrim(player.record.name), 30);
    values.commPort = static_cast<std::int16_t>(o.port);
    values.baud = o.baud;
    values.fossil = o.fossil;
    // What a host writes in the lines the door passes over, in order.
    const std::string passedOver[] = {"Sysop", "Local", trimStr(o.node), "0"};
    std::size_t nextPassedOver = 0;
    std::string text;
    forEachDropLine(values, [&]([[maybe_unused]] DropRule rule, const auto&... field) {
        if constexpr (sizeof...(field) == 1) {
            text += dropLineText(rule, field...);
        } else {
            text += passedOver[nextPassedOver++];
        }
        text += "\r\n";
    });
    return text;
}

SampleHostPaths sampleHostPaths(const std::string& dir, const SampleHostOptions& o) {
    SampleHostPaths p;
    p.root = std::filesystem::absolute(dir).lexically_normal().string();
    if (!p.root.empty() && p.root.back() == '/' && p.root.size() > 1) p.root.pop_back();
    p.lordDir = p.root + "/lord";
    p.courtDir = p.root + "/court";
    p.playerFile = p.lordDir + "/" + std::string(kPlayerFile);
    p.dropFile = p.lordDir + "/" + dropFileName(o.node);
    p.nodeFile = p.lordDir + "/" + nodeFileName(o.node);
    p.configFile = p.courtDir + "/" + std::string(kKitConfigFile);
    p.markerFile = p.courtDir + "/" + std::string(kErrorLogMarker);
    p.errorLog = p.courtDir + "/" + std::string(kErrorLogFile);
    return p;
}

SampleHostPaths writeSampleHost(const std::string& dir, const SampleHostOptions& o) {
    SampleHostPaths p = sampleHostPaths(dir, o);
    std::filesystem::create_directories(p.lordDir);
    std::filesystem::create_directories(p.courtDir);

    std::string players;
    for (const PlayerSketch& sketch : kPlayers) {
        players += storedRecord(sketch, recordFrom(sketch, static_cast<int>(&sketch - kPlayers)));
    }
    writeBytes(p.playerFile, players);
    writeBytes(p.dropFile, sampleDropFile(o));
    writeBytes(p.nodeFile, "Node " + trimStr(o.node) + "\r\nPORT " + trimStr(o.irq) + "\r\n");

    // POSIX paths when they fit the configuration's fields, otherwise drive
    // L: mapped to the sample's root.
    std::string config;
    if (p.lordDir.size() <= kMaxConfigDir && p.courtDir.size() <= kMaxConfigDir) {
        config = p.lordDir + "\r\n" + p.courtDir + "\r\n";
    } else {
        config = "L:\\LORD\\\r\nL:\\COURT\\\r\n";
        p.driveSetting = "OSTLIN_DRIVE_L=" + p.root;
    }
    writeBytes(p.configFile, config);
    writeBytes(p.markerFile, "");
    p.commandLine = commandLineFor(moduleDirArgument(p.courtDir), o.node);
    return p;
}

}  // namespace ostlin
