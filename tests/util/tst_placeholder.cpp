/*
 * One always-passing slot, so this test target builds and runs.
 */
#include <QtTest>
class PlaceholderTest : public QObject { Q_OBJECT private slots: void builds() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(PlaceholderTest)
#include "tst_placeholder.moc"
