#pragma once
// The program's recordset as the cube's source: the cube reads each column through the
// recordset's typed column reads (numbers as they are kept, no variant a value where it can).
#include "platform/db/recordset.h"
#include "platform/pivot/cube_source.h"

class RecordsetCubeSource : public Pivot::CubeSource {
public:
    explicit RecordsetCubeSource(const Recordset &rs);
    int rowCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Pivot::SourceKind columnKind(int column) const override;
    bool isNull(int row, int column) const override;
    bool numberAt(int row, int column, qint64 &number) const override;
    bool utf8At(int row, int column, QByteArrayView &bytes) const override;
    QVariant valueAt(int row, int column) const override;
    bool sameValue(int row, int other, int column) const override;

private:
    const Recordset &mRs;
};
