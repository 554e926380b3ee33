#pragma once
// Where records are kept: an SQLite file ("sqlite:PATH") or a PostgreSQL
// database ("postgresql://USER[:PASSWORD]@HOST[:PORT]/DB").
#include <QString>
#include <stdexcept>

// A record store that cannot be named, opened, read or written.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct StoreAddress {
    enum class Kind { Sqlite, Postgresql };
    static constexpr int kDefaultPostgresqlPort = 5432;

    Kind kind = Kind::Sqlite;
    QString path; // SQLite
    QString host; // PostgreSQL
    int port = kDefaultPostgresqlPort;
    QString user;
    QString password;
    QString database;

    // Throws StoreError saying what is wrong with text.
    static StoreAddress parse(const QString& text);
    static StoreAddress sqlite(const QString& path);

    // The folder of the default store and the spool:
    // $XDG_DATA_HOME/tk28950 (~/.local/share/tk28950).
    static QString dataFolder();
    static StoreAddress defaultStore(); // records.sqlite in the data folder
    static StoreAddress spool();        // spool.sqlite in the data folder

    // The address for messages, without the password.
    QString display() const;
};
