#pragma once

#include <QString>

// Every host and address the program talks to, in one place. Tests point these
// at servers on 127.0.0.1 (a host may carry ":port").
struct Hosts
{
    QString general = QStringLiteral("ncode.syosetu.com");      // general novel host
    QString adult = QStringLiteral("novel18.syosetu.com");      // adult novel host
    QString domain = QStringLiteral("syosetu.com");             // the site's domain
    QString api = QStringLiteral("api.syosetu.com");            // JSON search API
    QString login = QStringLiteral("ssl.syosetu.com");          // login form
    QString pdf = QStringLiteral("pdfnovels.net");              // PDF edition
    QString siteTop = QStringLiteral("https://syosetu.com/");   // the site's top page
    QString adultTop = QStringLiteral("https://nl.syosetu.com/"); // the adult portal's top page
    QString second = QStringLiteral("kakuyomu.jp");             // the second site
    QString maker = QStringLiteral("www.yomikago.jp");          // update and product pages

    // The maker's pages.
    QString makerHome() const { return QStringLiteral("http://") + maker + QStringLiteral("/"); }
    QString productPage() const { return QStringLiteral("http://") + maker + QStringLiteral("/yomikago.html"); }

    static const Hosts &current();
    static void set(const Hosts &hosts);
};
