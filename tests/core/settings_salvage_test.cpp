// A damaged Velmon.ini gives up only its damage: every good key of a file
// with a line too long, bytes that are not text or a size no settings file
// has is kept, and the file as found is kept aside. A UTF-16 file reads as
// its text. And without HOME the settings are found in the user's home as
// the password database names it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <platform/HomeFolder.h>
#include <platform/Registry.h>

#include "FileBytes.h"
#include "IniSettingsBackend.h"
#include "SettingsText.h"

namespace velmon {
namespace {

std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char c : ascii) {
        if (bigEndian) out.push_back('\0');
        out.push_back(c);
        if (!bigEndian) out.push_back('\0');
    }
    return out;
}

// Bytes of no text: controls, lone continuation bytes, bytes never in UTF-8.
std::string binary(std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>((i * 131 + 7) % 256);
        out.push_back(b == '\n' ? '\xFF' : static_cast<char>(b));
        if (i % 977 == 976) out.push_back('\n');
    }
    return out;
}

const std::string kGood = "[ZORVMonitor]\nCPUTemp=70\nMBTemp=45\n";

class SettingsSalvage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/Velmon.ini"; }
    void put(const std::string& bytes) const {
        std::ofstream out(path(), std::ios::binary);
        out << bytes;
    }
    static std::string slurp(const std::string& p) { return velmon::test::fileBytes(p); }
};

TEST_F(SettingsSalvage, EveryGoodKeyOfADamagedFileIsKept) {
    const std::string longLine(std::size_t{1} << 20, 'x');
    const struct {
        const char* name;
        std::string bytes;
        bool keptAside;      // the file as found is kept as Velmon.ini.bad
        const char* said;    // part of what is said, when something is
    } cases[] = {
        {"1 MiB line before the keys", longLine + "\n" + kGood, true, "has lines that could not be read (1)"},
        {"1 MiB value between the keys", "[ZORVMonitor]\nCPUTemp=70\nJunk=" + longLine + "\nMBTemp=45\n", true,
         "could not be read (3)"},
        {"binary bytes between the keys", "[ZORVMonitor]\nCPUTemp=70\n" + binary(200000) + "\n[ZORVMonitor]\nMBTemp=45\n",
         true, "and "},
        {"10 MB that start with good settings", kGood + std::string(10'000'000, '\0'), true,
         "only its first 4 MiB are read"},
        {"10 MB of good settings and more lines", kGood + std::string(10'000'000, '\n'), true, "first 4 MiB"},
        {"UTF-16 LE with its byte order mark", utf16("[ZORVMonitor]\r\nCPUTemp=70\r\nMBTemp=45\r\n", false), false, ""},
        {"UTF-16 BE with its byte order mark", utf16("[ZORVMonitor]\r\nCPUTemp=70\r\nMBTemp=45\r\n", true), false, ""},
        {"UTF-16 with a lone surrogate",
         utf16("[ZORVMonitor]\nCPUTemp=70\n", false) + std::string("\x00\xD8", 2) + utf16("x=1\nMBTemp=45\n", false).substr(2),
         true, "could not be read (3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(path()));
        QFile::remove(QString::fromStdString(path() + ".bad"));
        put(c.bytes);
        std::vector<std::string> told;
        IniSettingsBackend b(path());
        b.setReport([&told](const std::string& line) { told.push_back(line); });
        EXPECT_FALSE(b.damaged());
        EXPECT_EQ(b.read("CPUTemp"), "70");
        EXPECT_EQ(b.read("MBTemp"), "45");
        EXPECT_EQ(b.read("Junk"), std::nullopt);
        EXPECT_EQ(b.keepDamagedFile().empty(), !c.keptAside);
        if (c.keptAside) {
            ASSERT_EQ(told.size(), 1U);
            EXPECT_NE(told[0].find(c.said), std::string::npos) << told[0];
            EXPECT_NE(told[0].find("kept as " + path() + ".bad"), std::string::npos) << told[0];
            EXPECT_EQ(slurp(path() + ".bad"), c.bytes) << "the file as found, whole";
        } else {
            EXPECT_TRUE(told.empty());
        }
        // The next save writes what was kept, as UTF-8 text, and it reads back.
        b.write("CPUFan", "2000");
        EXPECT_EQ(slurp(path()), "[ZORVMonitor]\nCPUTemp=70\nMBTemp=45\nCPUFan=2000\n");
    }
}

TEST_F(SettingsSalvage, ALargeFileOfNoSettingIsMovedAside) {
    const std::string zeros(10'000'000, '\0');
    put(zeros);
    IniSettingsBackend b(path());
    EXPECT_TRUE(b.damaged());
    EXPECT_EQ(b.keepDamagedFile(), path() + ".bad");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path())));
    EXPECT_EQ(slurp(path() + ".bad").size(), zeros.size());
}

TEST(SettingsTextSalvage, LimitsOfTheReader) {
    // A line one byte under the limit is read; one over is not, and costs only itself.
    const std::string atLimit = "A=" + std::string(SettingsText::kMaxLineBytes - 2, 'v');
    const SettingsText fits = SettingsText::parse("[ZORVMonitor]\n" + atLimit + "\nB=1\n");
    EXPECT_EQ(fits.value("ZORVMonitor", "A")->size(), SettingsText::kMaxLineBytes - 2);
    const SettingsText over = SettingsText::parse("[ZORVMonitor]\n" + atLimit + "v\nB=1\n");
    EXPECT_EQ(over.value("ZORVMonitor", "A"), std::nullopt);
    EXPECT_EQ(over.value("ZORVMonitor", "B"), "1");
    // Text that is not UTF-8 is damage; UTF-8 text is not.
    const SettingsText latin = SettingsText::parse("[ZORVMonitor]\nDir=/home/j\xF6rg\nName=J\xC3\xB6rg\n");
    EXPECT_EQ(latin.value("ZORVMonitor", "Dir"), std::nullopt);
    EXPECT_EQ(latin.value("ZORVMonitor", "Name"), "J\xC3\xB6rg");
    EXPECT_EQ(latin.skippedLines(), std::vector<std::size_t>{2});
    // What would not read back is not stored.
    SettingsText t;
    EXPECT_FALSE(t.set("ZORVMonitor", "Dir", "/home/j\xF6rg"));
    EXPECT_FALSE(t.set("ZORVMonitor", "Dir", std::string(SettingsText::kMaxLineBytes, 'v')));
    // Thousands of skipped lines are counted, the first listed.
    std::string lots = "[ZORVMonitor]\n";
    for (int i = 0; i < 3000; ++i) lots += "\x01\n";
    const SettingsText counted = SettingsText::parse(lots);
    EXPECT_EQ(counted.skippedCount(), 3000U);
    EXPECT_EQ(counted.skippedLines().size(), SettingsText::kMaxListedLines);
}

// HOME and XDG_CONFIG_HOME set for the life of the object, or unset; the
// registry's own variables unset.
class Environment {
public:
    Environment(std::optional<std::string> home, std::optional<std::string> config) {
        save("HOME", home);
        save("XDG_CONFIG_HOME", config);
        save("XDG_DATA_HOME", std::nullopt);
        save("ZORV_REGISTRY", std::nullopt);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    void save(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string passwordHome() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

TEST(HomeFolder, WithoutHomeThePasswordDatabaseNamesIt) {
    const std::string pwHome = passwordHome();
    ASSERT_FALSE(pwHome.empty()) << "this user has no entry in the password database";
    const std::string tidy = pwHome == "/" ? std::string() : pwHome;
    const struct {
        std::optional<std::string> home, config;
        std::string settings;
    } cases[] = {
        {std::nullopt, std::nullopt, tidy + "/.config/Velmon/Velmon.ini"},
        {"", std::nullopt, tidy + "/.config/Velmon/Velmon.ini"},
        {"relative", std::nullopt, tidy + "/.config/Velmon/Velmon.ini"},
        {"/", std::nullopt, "/.config/Velmon/Velmon.ini"},
        {"//", "", "/.config/Velmon/Velmon.ini"},
        {"/home/u/", std::nullopt, "/home/u/.config/Velmon/Velmon.ini"},
        {"/home/u", "//cfg/", "/cfg/Velmon/Velmon.ini"},
        {std::nullopt, "/cfg", "/cfg/Velmon/Velmon.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("HOME=" + c.home.value_or("(unset)") + " XDG_CONFIG_HOME=" + c.config.value_or("(unset)"));
        const Environment env(c.home, c.config);
        const std::string settings = IniSettingsBackend::defaultPath();
        EXPECT_EQ(settings, c.settings);
        EXPECT_NE(settings.rfind("//", 0), 0U);
        EXPECT_NE(platform::homeFolder().rfind("//", 0), 0U);
        EXPECT_NE(platform::registry::localMachineRoot().string().rfind("//", 0), 0U);
    }
    const Environment none(std::nullopt, std::nullopt);
    EXPECT_EQ(platform::homeFolder(), tidy);
    EXPECT_EQ(platform::registry::localMachineRoot().string().rfind(tidy + "/.local/share/zorv/registry", 0), 0U)
        << platform::registry::localMachineRoot();
}

}  // namespace
}  // namespace velmon
