// The configuration as a value: read from the program's folder and the environment, saved
// without the environment's secrets, and the data module made from it.

#include "config/inifile.h"
#include "data/maindm.h"
#include "data/tesorinconfig.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using testsupport::ProgramFolder;

namespace {

// Writes the bytes exactly as given. The file closes when f goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets (or, with no value, removes) an environment variable for a scope.
class EnvironmentValue
{
public:
    // The old value is kept only if the variable was set. This lets the destructor tell "was
    // unset" from "was set to an empty value".
    EnvironmentValue(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Puts back the earlier value, or removes the variable if it had none.
    ~EnvironmentValue()
    {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    // Copying is disabled, since each copy would restore the variable again when it is destroyed.
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_before;
};

TEST(TesorinConfig, ReadFromTheProgramsFolderAndTheEnvironment)
{
    struct Case {
        const char *name;
        QByteArray ini; // empty: no Tesorin.ini
        std::optional<QByteArray> envUser, envPassword, envOptions;
        QString database; // empty: the default database beside the program
        QString user;
        QString password;
        bool passwordConfigured;
        QStringList options;
        QString updateUrl;
    };
    const QString engineDefault = QStringLiteral("masterkey");
    // Per these cases, user and password from the environment override the file, and options come
    // from TESORINOPT. passwordConfigured is true only when a password was given in either place.
    // Otherwise the user is SYSDBA and the password is the engine default. An empty or absent
    // DatabaseName becomes TESORINDB.FDB beside the program.
    const Case cases[] = {
        {"nothing configured", {}, {}, {}, {}, {}, QStringLiteral("SYSDBA"), engineDefault, false, {}, {}},
        {"the file's values",
         "[Config]\nDatabaseName=data/MY.FDB\nUser=tanaka\nPassword=secret\n[Update]\nURL=https://example.test/u\n",
         {}, {}, {}, QStringLiteral("data/MY.FDB"), QStringLiteral("tanaka"), QStringLiteral("secret"), true, {},
         QStringLiteral("https://example.test/u")},
        {"the environment before the file", "[Config]\nUser=tanaka\nPassword=secret\n", QByteArray("suzuki"),
         QByteArray("other"), QByteArray("daisan,KAISHI_IO"), {}, QStringLiteral("suzuki"), QStringLiteral("other"),
         true, {QStringLiteral("daisan"), QStringLiteral("KAISHI_IO")}, {}},
        {"a user without a password signs in", "[Config]\nDatabaseName=db:/srv/T.FDB\nUser=tanaka\n", {}, {}, {},
         QStringLiteral("db:/srv/T.FDB"), QStringLiteral("tanaka"), engineDefault, false, {}, {}},
        {"an empty name is the default", "[Config]\nDatabaseName=\n", {}, {}, {}, {}, QStringLiteral("SYSDBA"),
         engineDefault, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so every variable is restored at the end of each case and no
        // case sees another's environment.
        const EnvironmentValue user("TESORIN_DB_USER", c.envUser);
        const EnvironmentValue password("TESORIN_DB_PASSWORD", c.envPassword);
        const EnvironmentValue options("TESORINOPT", c.envOptions);
        ProgramFolder program;
        if (!c.ini.isEmpty())
            writeAll(program.file(QStringLiteral("Tesorin.ini")), c.ini);
        const QStringList before = QDir(program.exeDir()).entryList(QDir::Files);

        const TesorinConfig config = TesorinConfig::Load(program.exeDir());
        EXPECT_EQ(config.databaseName,
                  c.database.isEmpty() ? program.file(QStringLiteral("TESORINDB.FDB")) : c.database);
        EXPECT_EQ(config.user, c.user);
        EXPECT_EQ(config.password, c.password);
        EXPECT_EQ(config.passwordConfigured, c.passwordConfigured);
        EXPECT_EQ(config.options, c.options);
        EXPECT_EQ(config.updateUrl, c.updateUrl);
        // The file list taken before Load must be unchanged, proving that Load only reads.
        EXPECT_EQ(QDir(program.exeDir()).entryList(QDir::Files), before) << "reading writes nothing";
    }
}

// Save writes only the changed DatabaseName. The user and password set in the environment never
// reach the file, and the comment, the [Help] section and CR LF line ends are kept. The reloaded
// name resolves beside the program, and SupportURL becomes a local file URL there.
TEST(TesorinConfig, SavingWritesTheDatabaseNameAndNothingOfTheEnvironment)
{
    const EnvironmentValue password("TESORIN_DB_PASSWORD", QByteArray("from-environment"));
    const EnvironmentValue user("TESORIN_DB_USER", QByteArray("someone"));
    ProgramFolder program;
    const QString ini = program.file(QStringLiteral("Tesorin.ini"));
    writeAll(ini, "; kept\r\n[Config]\r\nDatabaseName=OLD.FDB\r\n[Help]\r\nSupportURL=help.html\r\n");

    const TesorinConfig loaded = TesorinConfig::Load(program.exeDir());
    TesorinConfig changed = loaded;
    changed.databaseName = QStringLiteral("NEW.FDB");
    // Changing the copy must leave the loaded value untouched.
    EXPECT_EQ(loaded.databaseName, QStringLiteral("OLD.FDB")) << "a copy is a value of its own";
    ASSERT_TRUE(changed.Save());

    EXPECT_EQ(readAll(ini), QByteArray("; kept\r\n[Config]\r\nDatabaseName=NEW.FDB\r\n[Help]\r\nSupportURL=help.html\r\n"));
    const TesorinConfig again = TesorinConfig::Load(program.exeDir());
    EXPECT_EQ(again.databaseName, QStringLiteral("NEW.FDB"));
    EXPECT_EQ(again.DatabasePath(), program.file(QStringLiteral("NEW.FDB")));
    EXPECT_EQ(again.SupportPageUrl(), QUrl::fromLocalFile(program.file(QStringLiteral("help.html"))));
}

TEST(TesorinConfig, SavingIntoAFolderThatCannotBeWrittenFails)
{
    ProgramFolder program;
    TesorinConfig config = TesorinConfig::Load(program.exeDir());
    // Every path given here lies under a folder that does not exist, so Save has nowhere to write
    // and must return false.
    config.paths = AppPaths(program.file(QStringLiteral("missing/sub")), program.file(QStringLiteral("missing/c")),
                            program.file(QStringLiteral("missing/d")), program.file(QStringLiteral("missing/e")));
    config.databaseName = QStringLiteral("X.FDB");
    EXPECT_FALSE(config.Save());
}

// With both environment variables removed, the file's user and password apply. ParamsFor resolves
// the given name the same way as ResolveDatabasePath and leaves the role empty.
TEST(TesorinConfig, ParamsForADatabaseResolveItAsTheConnectionWould)
{
    const EnvironmentValue user("TESORIN_DB_USER", std::nullopt);
    const EnvironmentValue password("TESORIN_DB_PASSWORD", std::nullopt);
    ProgramFolder program;
    writeAll(program.file(QStringLiteral("Tesorin.ini")), "[Config]\nUser=tanaka\nPassword=secret\n");
    const TesorinConfig config = TesorinConfig::Load(program.exeDir());
    struct Case {
        const char *name;
        QString database;
        QString used;
    };
    const Case cases[] = {
        {"relative file", QStringLiteral("sub/A.FDB"), program.file(QStringLiteral("sub/A.FDB"))},
        {"full path", QStringLiteral("/srv/A.FDB"), QStringLiteral("/srv/A.FDB")},
        {"server", QStringLiteral("db/3051:/srv/A.FDB"), QStringLiteral("db/3051:/srv/A.FDB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fb::ConnectParams p = config.ParamsFor(c.database);
        EXPECT_EQ(p.database, c.used);
        EXPECT_EQ(p.user, QStringLiteral("tanaka"));
        EXPECT_EQ(p.password, QStringLiteral("secret"));
        EXPECT_TRUE(p.role.isEmpty());
    }
}

// A module built from a config value uses that value's database and options. It ignores
// MISSING.FDB in the ini and TESORINOPT, and it writes nothing back to the ini.
TEST(TesorinConfig, TheDataModuleUsesTheValueItIsGivenNotTheFile)
{
    testsupport::TestDb db;
    db.dm().SetConnected(false); // one process may hold the file only once
    ProgramFolder program;
    ASSERT_TRUE(QFile::copy(db.path(), program.file(QStringLiteral("GIVEN.FDB"))));
    const QString ini = program.file(QStringLiteral("Tesorin.ini"));
    writeAll(ini, "[Config]\nDatabaseName=MISSING.FDB\n");

    TesorinConfig config = TesorinConfig::Load(program.exeDir());
    config.databaseName = QStringLiteral("GIVEN.FDB");
    config.options = {QStringLiteral("KAISHI_IO")};
    {
        TMainDM dm(testsupport::session(), config);
        EXPECT_TRUE(dm.ConnectionOpen()) << dm.LastConnectError().toStdString();
        EXPECT_EQ(dm.DatabasePath(), program.file(QStringLiteral("GIVEN.FDB")));
        EXPECT_EQ(dm.GetDBVersion(), TMainDM::RequiredDBVersion);
        EXPECT_TRUE(dm.HasOption(1));
        EXPECT_FALSE(dm.HasOption(0));
        EXPECT_EQ(dm.Config().databaseName, QStringLiteral("GIVEN.FDB"));
    }
    EXPECT_EQ(readAll(ini), QByteArray("[Config]\nDatabaseName=MISSING.FDB\n")) << "nothing saved unasked";
}

} // namespace
