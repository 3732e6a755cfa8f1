#pragma once

#include "pageclient/HttpHeader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The redirect rules the two socket clients share.
namespace HttpRedirect {

// Hops a fetch follows at the most.
constexpr qint64 MaxHops = 6;

// The failure code that stops the next hop before it is taken (redirects
// refused, or too many already), 0 when it may be taken.
int refusal(qint64 redirectKinsi, qint64 hopsTaken);

// The Location value up to its first blank; empty when there is none or it
// carries control bytes.
QByteArray location(const HttpHeader::Head &head);

// The cookies that go with the hop from `from` to `to`, the jar's choice when
// it holds any. The owner's own cookies join the jar on the first hop as if
// set by `from`, so that they travel only to that host.
void carryCookies(QStringList &jar, QStringList &sent, qint64 hop, const QString &from, const QString &to);

// Credentials belong to the origin they were given for: whether they may go
// with the hop.
bool keepsCredentials(const QString &from, const QString &to);

} // namespace HttpRedirect
