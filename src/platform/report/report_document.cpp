/*
 * Spools laid-out pages to a temporary file. appendPage serialises a page's operations with
 * QDataStream and deflates them through one reused zlib stream. It then writes the bytes at the
 * end of the spool and records their offset, stored size and raw size. page() reads that extent
 * back, inflates it into a buffer of the recorded raw size and decodes it, keeping only the last
 * page read in memory. clear() drops the extents and the spool together, and textOf fills in the
 * page count when a page is shown.
 */
#include "platform/report/report_document.h"

#include "platform/report/report_value.h"

#include <QDataStream>
#include <QDir>
#include <QPageSize>
#include <QTemporaryFile>
#include <stdexcept>
#include <zlib.h>

namespace {

QByteArray encode(const ReportPage &page)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The layout is the count followed by each operation's fields. decode must read them in
    // exactly this order.
    out << quint32(page.ops.size());
    for (const ReportDrawOp &op : page.ops)
        out << quint8(op.kind) << op.flags << op.halfPoints << op.x << op.y << op.w << op.h << quint32(op.color)
            << op.text;
    return bytes;
}

ReportPage decode(const QByteArray &bytes)
{
    ReportPage page;
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    page.ops.reserve(count);
    // Reading stops at the first stream error, so truncated data gives only the operations read
    // before it.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ReportDrawOp op;
        quint8 kind = 0;
        quint32 color = 0;
        in >> kind >> op.flags >> op.halfPoints >> op.x >> op.y >> op.w >> op.h >> color >> op.text;
        op.kind = static_cast<ReportDrawOp::Kind>(kind);
        op.color = color;
        page.ops.push_back(std::move(op));
    }
    return page;
}

} // namespace

// One deflate stream for the whole document, reset for each page: setting a stream up for every
// page would cost more than the page's layout.
class ReportDocument::Compressor {
public:
    Compressor()
    {
        // Level 1: most of the gain (a page repeats its fonts, rules and column texts) at little cost.
        mReady = deflateInit(&mStream, 1) == Z_OK;
    }
    ~Compressor()
    {
        if (mReady)
            deflateEnd(&mStream);
    }
    bool compress(const QByteArray &raw, QByteArray &packed)
    {
        if (!mReady || deflateReset(&mStream) != Z_OK)
            return false;
        // deflateBound is the worst case for this input, so a single Z_FINISH call can always end
        // the stream.
        packed.resize(qsizetype(deflateBound(&mStream, uLong(raw.size()))));
        mStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        mStream.avail_in = uInt(raw.size());
        mStream.next_out = reinterpret_cast<Bytef *>(packed.data());
        mStream.avail_out = uInt(packed.size());
        if (deflate(&mStream, Z_FINISH) != Z_STREAM_END)
            return false;
        // total_out counts only this page, because deflateReset sets it back to zero.
        packed.resize(qsizetype(mStream.total_out));
        return true;
    }

private:
    z_stream mStream{};
    bool mReady = false;
};

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

void ReportDocument::appendPage(const ReportPage &page)
{
    if (!mSpool) {
        mSpool = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("quendral-report-XXXXXX.pages")));
        if (!mSpool->open()) {
            const QString reason = mSpool->errorString();
            // The failed file is dropped so a later call tries to create the spool again.
            mSpool.reset();
            throw std::runtime_error(
                QStringLiteral("Não foi possível criar o arquivo temporário do relatório: %1").arg(reason).toStdString());
        }
    }
    if (!mCompressor)
        mCompressor = std::make_unique<Compressor>();
    const QByteArray raw = encode(page);
    QByteArray bytes;
    if (!mCompressor->compress(raw, bytes))
        throw std::runtime_error("Não foi possível compactar uma página do relatório.");
    // The seek to the recorded end is needed because page() may have left the file position
    // elsewhere.
    if (!mSpool->seek(mSpoolEnd) || mSpool->write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo temporário do relatório: %1")
                                     .arg(mSpool->errorString())
                                     .toStdString());
    // The extent is recorded only after the whole write succeeded, so pageCount counts only pages
    // that can be read back.
    mPages.push_back({mSpoolEnd, qint32(bytes.size()), qint32(raw.size())});
    mSpoolEnd += bytes.size();
}

const ReportPage &ReportDocument::page(int index) const
{
    static const ReportPage empty;
    if (index < 0 || index >= pageCount() || !mSpool)
        return empty;
    if (index == mCachedIndex)
        return mCached;
    // Whatever happens below, the page kept is no longer the one read last.
    mCachedIndex = -1;
    mCached = ReportPage();
    const Extent &extent = mPages[static_cast<size_t>(index)];
    // Writes may still sit in the file's buffer, so they are flushed before the extent is read.
    mSpool->flush();
    if (!mSpool->seek(extent.offset))
        return empty;
    const QByteArray packed = mSpool->read(extent.size);
    // uncompress needs room for the whole inflated page, which is exactly the size encode
    // produced.
    QByteArray raw(extent.rawSize, Qt::Uninitialized);
    uLongf length = uLongf(raw.size());
    if (packed.size() != extent.size
        || uncompress(reinterpret_cast<Bytef *>(raw.data()), &length,
                      reinterpret_cast<const Bytef *>(packed.constData()), uLong(packed.size())) != Z_OK)
        return empty;
    mCached = decode(raw);
    mCachedIndex = index;
    return mCached;
}

void ReportDocument::clear()
{
    mPages.clear();
    mSpool.reset();
    mSpoolEnd = 0;
    mCachedIndex = -1;
    mCached = ReportPage();
}

QPageLayout ReportDocument::paperLayout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QString ReportDocument::textOf(const ReportDrawOp &op, int pageCount)
{
    if (op.kind == ReportDrawOp::PageCount)
        return op.text.isEmpty() ? QString::number(pageCount) : ReportValue::format(QVariant(pageCount), op.text);
    return op.text;
}
