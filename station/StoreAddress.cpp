#include "StoreAddress.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

StoreError badAddress(const QString& text, const QString& why)
{
    return StoreError(QStringLiteral("bad record store %1: %2 (use sqlite:PATH or "
                                     "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB)")
                          .arg(text, why));
}

} // namespace

StoreAddress StoreAddress::sqlite(const QString& path)
{
    StoreAddress address;
    address.path = path;
    return address;
}

StoreAddress StoreAddress::parse(const QString& text)
{
    if (text.startsWith(QLatin1String("sqlite:"))) {
        const QString path = text.mid(7);
        if (path.isEmpty())
            throw badAddress(text, QStringLiteral("no file named"));
        return sqlite(path);
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        throw badAddress(text, QStringLiteral("unknown kind of store"));
    StoreAddress address;
    address.kind = Kind::Postgresql;
    address.host = url.host();
    address.port = url.port(kDefaultPostgresqlPort);
    address.user = url.userName();
    address.password = url.password();
    address.database = url.path().mid(1);
    if (address.host.isEmpty() || address.user.isEmpty() || address.database.isEmpty() ||
        address.database.contains('/') || url.hasQuery() || url.hasFragment())
        throw badAddress(text, QStringLiteral("a user, a host and a database are needed"));
    return address;
}

QString StoreAddress::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tk28950");
}

StoreAddress StoreAddress::defaultStore()
{
    return sqlite(dataFolder() + QStringLiteral("/records.sqlite"));
}

StoreAddress StoreAddress::spool()
{
    return sqlite(dataFolder() + QStringLiteral("/spool.sqlite"));
}

QString StoreAddress::display() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}
