/*
 * Exercises ColorListBox: resolveWidths turning a width string into pixel widths, rowColor's light
 * and dark stripes, hidden columns keeping their cell text, and the colours actually painted, read
 * back by grabbing the viewport into an image. paintedAt drops the current index before each grab,
 * then samples one pixel near the left edge of a cell at its vertical centre. The painting test
 * first forces a light palette, then switches to a dark one to show the colours follow the palette
 * at each paint.
 */
#include "Waits.h"

#include "mainwindow/ColorListBox.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

class ColorListBoxTest : public QObject
{
    Q_OBJECT

private:
    // The colour actually painted in the middle of a row's first cell.
    static QColor paintedAt(ColorListBox &list, int row, int column = 0)
    {
        // NoUpdate clears the current index without changing the selection, so a row chosen by
        // setListIndex stays selected for the last check.
        list.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        const QImage image = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.model()->index(row, column));
        // The sample point is two pixels in from the cell's left edge, halfway down the row.
        return image.pixelColor(cell.left() + 2, cell.center().y());
    }

private slots:
    void widths_data()
    {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("expected");

        // The fixed widths 30 and 50 and the hidden 0 leave 563 - 80 = 483 for the star column.
        QTest::newRow("points, star, hidden") << "30,50,*,0" << 4 << 563 << QList<int>{30, 50, 483, 0};
        // 300 + 400 exceeds the 500 available, so the star column gets 0, not a negative width.
        QTest::newRow("star takes nothing when fixed exceeds") << "300,400,*" << 3 << 500 << QList<int>{300, 400, 0};
        // Percentages are of the total: 60% of 500 is 300 and 20% is 100.
        QTest::newRow("percent shares, hidden percent") << "60%,20%,20%,0%" << 4 << 500 << QList<int>{300, 100, 100, 0};
        // The percentages of 1000 add up to 550, leaving 450 for the leading star.
        QTest::newRow("star first, percents, hidden tail")
            << "*,20%,15%,10%,10%,0,0,0" << 8 << 1000 << QList<int>{450, 200, 150, 100, 100, 0, 0, 0};
        // Star weights split 300 in a 2:1 ratio, giving 200 and 100.
        QTest::newRow("weighted stars") << "2*,*" << 2 << 300 << QList<int>{200, 100};
        // One width for three columns: the remaining 200 is shared by the two unnamed columns, 100
        // each.
        QTest::newRow("unnamed columns share the rest") << "100" << 3 << 300 << QList<int>{100, 100, 100};
        // Tokens are trimmed, so " 40 " reads as 40 and the star gets the other 60.
        QTest::newRow("spaces around tokens") << " 40 , * " << 2 << 100 << QList<int>{40, 60};
    }

    void widths()
    {
        QFETCH(QString, widths);
        QFETCH(int, columns);
        QFETCH(int, total);
        QFETCH(QList<int>, expected);
        QCOMPARE(ColorListBox::resolveWidths(widths, columns, total), expected);
    }

    void hiddenColumnKeepsItsCells()
    {
        ColorListBox list;
        list.setColumnCount(4);
        list.setColumnWidths(QStringLiteral("60%,20%,20%,0%"));
        list.addRow({QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("N0001A"), QStringLiteral("/path")});
        // A 0% width hides the column, but the text added to it is still kept.
        QVERIFY(list.isColumnHidden(3));
        QCOMPARE(list.cell(0, 3), QStringLiteral("/path"));
    }

    void rowColours_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("row 0") << 0 << false << QColor(255, 255, 255);
        QTest::newRow("row 1") << 1 << false << QColor(241, 243, 243);
        QTest::newRow("row 2") << 2 << false << QColor(255, 255, 255);
        QTest::newRow("row 3") << 3 << false << QColor(241, 243, 243);
        // A row index of -1 must give the even-row colour.
        QTest::newRow("negative odd is even") << -1 << false << QColor(255, 255, 255);
        QTest::newRow("dark row 0") << 0 << true << QColor(31, 31, 31);
        QTest::newRow("dark row 1") << 1 << true << QColor(23, 23, 23);
    }

    void rowColours()
    {
        QFETCH(int, row);
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        QCOMPARE(ColorListBox::rowColor(row, dark), colour);
    }

    void paintsStripesAcrossColumnsAndFollowsAppearance()
    {
        ColorListBox list;
        list.resize(300, 200);
        list.setColumnCount(3);
        list.setColumnWidths(QStringLiteral("100,100,*"));
        for (int i = 0; i < 4; ++i)
            list.addRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QPalette light = list.palette();
        // A white Window colour makes the palette light; the later dark palette sets it to (30,
        // 30, 30).
        light.setColor(QPalette::Window, Qt::white);
        list.setPalette(light);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, MustComeMs));

        QCOMPARE(paintedAt(list, 0), QColor(255, 255, 255));
        QCOMPARE(paintedAt(list, 1), QColor(241, 243, 243));
        // Column 2, the star column, gets the same stripe, so stripes span the whole row.
        QCOMPARE(paintedAt(list, 1, 2), QColor(241, 243, 243));

        // Removing the top row shifts every stripe below it.
        list.removeRow(0);
        // After the removal the former row 1 is row 0 and must be painted in the even colour.
        QCOMPARE(paintedAt(list, 0), QColor(255, 255, 255));

        // The appearance is asked anew at each paint.
        QPalette dark = list.palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        list.setPalette(dark);
        QCOMPARE(paintedAt(list, 0), QColor(31, 31, 31));
        QCOMPARE(paintedAt(list, 1), QColor(23, 23, 23));

        // A selected row still shows the selection highlight.
        list.setListIndex(1);
        // The selection highlight must take the place of the dark odd-row stripe.
        QVERIFY(paintedAt(list, 1) != QColor(23, 23, 23));
    }

    void textPaintHookCanDrawTheText()
    {
        ColorListBox list;
        list.resize(300, 200);
        list.setColumnCount(1);
        list.setColumnWidths(QStringLiteral("*"));
        list.addRow({QStringLiteral("mark")});
        list.addRow({QStringLiteral("plain")});
        QList<int> drawnRows;
        // The hook returns true only for row 0, and both rows must still reach it.
        list.cellTextPaint = [&](QPainter *, int row, int, int, int) {
            drawnRows << row;
            return row == 0;
        };
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, MustComeMs));
        // grab() forces a paint right away, so drawnRows is filled before the checks.
        list.viewport()->grab();
        QVERIFY(drawnRows.contains(0));
        QVERIFY(drawnRows.contains(1));
    }
};

QTEST_MAIN(ColorListBoxTest)
#include "tst_colorlistbox.moc"
