#pragma once
// CharImp: the control sequences that switch print attributes on character printers, for the
// two printer languages the program knows: 1 = ESC/P (dot-matrix), 2 = PCL (laser). A caller
// sets the printer kind once, then puts a sequence before the text it affects and the matching
// "off" sequence after it. The class only hands out bytes; it sends nothing anywhere.
#include <QByteArray>
#include <QtGlobal>

class CharImp {
public:
    // The printer kind: 1 ESC/P, 2 PCL; 0 after creation.
    void setImpressora(qint32 vData) { mImpressora = vData; }
    qint32 Impressora() const { return mImpressora; }

    // Each property gives the ESC/P sequence for kind 1 and the PCL one for kind 2; any other kind
    // raises error 5 (invalid procedure call).
    QByteArray Comp17Lig() const;
    QByteArray Comp17Desl() const;
    QByteArray Comp20Lig() const;
    QByteArray Comp20Desl() const;
    QByteArray Comp12Lig() const;
    QByteArray Comp12Desl() const;
    QByteArray EnfLig() const;
    QByteArray EnfDesl() const;
    QByteArray ExpLig() const;
    QByteArray ExpDesl() const;
    QByteArray Lin8Lig() const;
    QByteArray Lin8Desl() const;
    QByteArray LandsLig() const;
    QByteArray LandsDesl() const;

private:
    QByteArray choose(QByteArray escp, QByteArray pcl) const;

    qint32 mImpressora = 0;
};
