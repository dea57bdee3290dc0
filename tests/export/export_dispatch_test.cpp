#include "common/message_boxes.h"
#include "export/export_dispatch.h"
#include "platform/core/run_time_error.h"
#include "writers_test_support.h"

#include <limits>

namespace {

ExportRequest request()
{
    ExportRequest r;
    r.caminhoAtual = exportFolder();
    r.dataInicial = QStringLiteral("01/03/2026");
    r.dataFinal = QStringLiteral("31/03/2026");
    r.nomeGrupo = QStringLiteral("REDE SUL DE LOJAS");
    r.cdGrpEcon = 7;
    r.empresaContabil = QStringLiteral("12");
    return r;
}

TEST(ExportDispatchTable, ThirteenRowsInOrder)
{
    const QList<ExportDispatchRow> &t = exportDispatchTable();
    ASSERT_EQ(t.size(), 13);
    QStringList keys;
    for (const ExportDispatchRow &r : t)
        keys << r.key;
    EXPECT_EQ(keys, (QStringList{"EBS", "Mult", "QUIVRA", "MM", "FORTES", "RADAR", "ZEMBRAVEL", "Config", "Dominio",
                                 "Prosoft", "LayoutCordilheira", "LayoutSimplificado", ""}));
    EXPECT_EQ(exportDispatchRowFor("Config").writer, ExportWriter::Quivra);
    EXPECT_EQ(exportDispatchRowFor("zembravel").writer, ExportWriter::Quivra); // case counts
    EXPECT_EQ(exportDispatchRowFor("LayoutSimplificado").writer, ExportWriter::Simplificado);
    EXPECT_EQ(exportLayoutKey(false), QStringLiteral("ZEMBRAVEL"));
    EXPECT_EQ(exportLayoutKey(true), QStringLiteral("LayoutSimplificado"));
}

struct NameCase {
    const char *key;
    bool caixa;
    bool financeiro;
    const char *name;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.key; }


class ExportFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportFileNames, ForEachKey)
{
    ExportRequest r = request();
    r.fechamentoCaixa = GetParam().caixa;
    r.movimentoFinanceiro = GetParam().financeiro;
    EXPECT_EQ(exportFileName(QString::fromLatin1(GetParam().key), r), QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ExportFileNames,
    ::testing::Values(NameCase{"EBS", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Mult", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"QUIVRA", false, false, "C:\\ExportacaoContabil\\Mov_010326.txt"},
                      NameCase{"MM", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"FORTES", false, false, "C:\\ExportacaoContabil\\Movimento010326.ct"},
                      NameCase{"RADAR", false, false, "C:\\ExportacaoContabil\\"},
                      NameCase{"ZEMBRAVEL", false, false, "C:\\ExportacaoContabil\\ZembravelRedeSuldeLojas010326.txt"},
                      NameCase{"Config", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Dominio", true, true, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026_CX.txt"},
                      NameCase{"Dominio", false, true, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026_FIN.txt"},
                      NameCase{"Dominio", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Prosoft", false, false, "C:\\ExportacaoContabil\\CTBLCTOS00701032026_a_31032026.txt"},
                      NameCase{"LayoutCordilheira", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"LayoutSimplificado", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Outra", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"}),
    [](const ::testing::TestParamInfo<NameCase> &info) {
        return std::string(info.param.key) + std::to_string(info.index);
    });

TEST(ExportFileNames, GroupNameLosesWhatAFileNameCannotHold)
{
    EXPECT_EQ(zembravelGroupFilePart("REDE SUL DE LOJAS"), QStringLiteral("RedeSuldeLojas"));
    const QString part = zembravelGroupFilePart("LOJAS A/B: C*D?\"E\" <F>|G\\H");
    for (QChar c : QStringLiteral("\\/:*?\"<>| "))
        EXPECT_FALSE(part.contains(c)) << part.toStdString();
    EXPECT_EQ(part, QStringLiteral("LojasAbCdefgh"));
    ExportRequest r = request();
    r.dataInicial = QStringLiteral("31/02/2026");
    EXPECT_TRUE(exportFileName("ZEMBRAVEL", r).isEmpty());
}

TEST(ExportCollections, EachItemOnce)
{
    QStringList datas;
    AdicionarTextoUnico("05/03/2026", datas);
    AdicionarTextoUnico("05/03/2026", datas);
    EXPECT_EQ(datas, QStringList{"05/03/2026"});
    QStringList filiais{"5"};
    AdicionarNumeroUnico(5, filiais);
    EXPECT_EQ(filiais, QStringList{"5"});
    AdicionarNumeroUnico(7, filiais);
    AdicionarNumeroUnico(40000, filiais);
    AdicionarNumeroUnico(40000, filiais);
    EXPECT_EQ(filiais, (QStringList{"5", "7", "40000"}));
}

TEST(ExportCellNumbers, ReadUnderTheRegionalSettings)
{
    const RegionalSettings br = RegionalSettings::brazilian();
    EXPECT_EQ(cellNumber("0,50", br), Money::fromCents(50));
    EXPECT_EQ(cellNumber("1.234,50", br), Money::fromCents(123450));
    EXPECT_EQ(cellNumber("007", br), Money::fromCents(700));
    EXPECT_EQ(cellNumber("", br), Money());
    EXPECT_EQ(cellNumber("abc", br), Money());
    EXPECT_EQ(cellNumber(" 12 ", br), Money::fromCents(1200));
    EXPECT_EQ(cellNumber("5-", br), Money::fromCents(-500));
    EXPECT_EQ(cellInteger("40000", br), 40000);
    EXPECT_FALSE(readCellNumber("1,2,3", br).has_value());
}

// A cell read as its UTF-8 bytes (the window's grid) gives what its text gives, also where a
// separator is not ASCII (a no-break space for grouping) and for texts the quick reading leaves to
// the regional reader.
TEST(ExportCellNumbers, Utf8BytesReadAsTheirText)
{
    RegionalSettings nbsp = RegionalSettings::brazilian();
    nbsp.groupSeparator = QChar(0x00A0);
    const char *const texts[] = {"0,50", "1.234,50", "007", "", "abc", " 12 ", "5-", "(3,5)", "+2", "-1.234,56789",
                                 "1,2,3", ",5", "5,", "-", "123456789012345", "1\u00a0234,5", "1.234", "\u00e9",
                                 "12\u20ac"};
    for (const RegionalSettings &rs : {RegionalSettings::brazilian(), nbsp}) {
        for (const char *text : texts) {
            const QString s = QString::fromUtf8(text);
            EXPECT_EQ(readCellNumberUtf8(s.toUtf8(), rs), readCellNumber(s, rs)) << text;
        }
    }
}

TEST(ExportFiles, WrittenWholeInWindows1252WithCrLf)
{
    TestEnvironment env;
    QDir().mkpath(localFile(exportFolder()));
    const QString name = exportFolder() + QStringLiteral("t.txt");
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        f.append(QStringLiteral("Não €"));
        f.endLine();
        f.append(QStringLiteral("漢"));
        f.endLine();
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(readBytes(localFile(name)), QByteArray("N\xE3o \x80\r\n?\r\n"));
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        f.append(QStringLiteral("outro"));
        f.endLine();
        f.cancel(); // the earlier file stays as it was
    }
    EXPECT_EQ(readBytes(localFile(name)), QByteArray("N\xE3o \x80\r\n?\r\n"));
}

// The byte-level appends the writers use, against the text forms they stand for.
TEST(ExportFiles, NumbersAmountsAndDatesAsBytes)
{
    TestEnvironment env;
    QDir().mkpath(localFile(exportFolder()));
    const QString name = exportFolder() + QStringLiteral("n.txt");
    struct Amount {
        qint64 units;
        int decimals;
        const char *text;
    };
    const Amount amounts[] = {
        {12345000, 2, "1234,50"}, {-50, 2, "-0,01"},   {-49, 2, "0,00"},      {5000, 0, "1"},
        {-5000, 0, "-1"},         {12345, 4, "1,2345"}, {12345000, -1, "1234,5"}, {-1, -1, "-0,0001"},
        {0, -1, "0"},             {70000, -1, "7"},
    };
    struct Integer {
        qint64 value;
        int width;
        const char *text;
    };
    const Integer integers[] = {{123, 6, "000123"}, {-5, 3, "-005"}, {0, 0, "0"}, {1234567, 3, "1234567"},
                                {std::numeric_limits<qint64>::min(), 0, "-9223372036854775808"}};
    QByteArray expected;
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    for (const Amount &a : amounts) {
        f.appendAmount(Money::fromUnits(a.units), a.decimals, QLatin1Char(','));
        f.append(';');
        expected += a.text;
        expected += ';';
        if (a.decimals < 0) { // the invariant text with the regional separator
            EXPECT_EQ(Money::fromUnits(a.units).toInvariantText().replace('.', ',').toLatin1(), QByteArray(a.text));
        }
    }
    for (const Integer &i : integers) {
        f.appendInteger(i.value, i.width);
        f.append(';');
        expected += i.text;
        expected += ';';
    }
    f.appendDate(2026, 3, 5, QLatin1Char('/'));
    f.appendChar(QChar(0x20AC));
    f.appendLatin1("\"\",");
    expected += "05/03/2026\x80\"\",";
    f.endLine();
    expected += "\r\n";
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readBytes(localFile(name)), expected);
}

// Texts through a byte map give what mapping the text and encoding it gives: runs of plain ASCII,
// changed and left-out characters at every place of an eight-character block, characters beyond
// Latin-1, cuts inside and after the text.
TEST(ExportFiles, MappedTextsMatchTheMappedAndEncodedText)
{
    TestEnvironment env;
    QDir().mkpath(localFile(exportFolder()));
    const QString name = exportFolder() + QStringLiteral("m.txt");
    const ExportByteMap map
        = ExportByteMap::windows1252().with(u',', char16_t(-1)).with(u'/', u' ').with(u'"', u' ').with(0x00E3, u'a');
    const auto reference = [](QString text, qsizetype maxChars) {
        text.remove(QLatin1Char(','));
        text.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char('"'), QLatin1Char(' '));
        text.replace(QChar(0x00E3), QLatin1Char('a'));
        const QByteArray bytes = Win1252::encode(text);
        return maxChars < 0 ? bytes : bytes.left(maxChars);
    };
    const QString alphabet = QStringLiteral("aZ 09,/\"\u00e3\u00e9\u20ac\u6f22\u0081~");
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    QByteArray expected;
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    for (int n = 0; n < 400; ++n) {
        QString text;
        const int length = int(next(40));
        // Mostly plain letters, so that whole blocks of eight are plain too.
        for (int i = 0; i < length; ++i)
            text += next(4) == 0 ? alphabet[int(next(quint32(alphabet.size())))] : QChar(u'A' + char16_t(next(26)));
        const qsizetype cuts[] = {-1, 0, 3, 8, 9, 17};
        const qsizetype cut = cuts[n % 6];
        f.appendMapped(text, map, cut);
        f.endLine();
        expected += reference(text, cut) + "\r\n";
    }
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readBytes(localFile(name)), expected);
}

// UTF-8 bytes through a byte map give exactly what their decoded text gives: two-, three- and
// four-byte characters (a four-byte one is two characters, so a cut may fall between its halves),
// runs long enough for the sixteen-byte copy, cuts, and bytes that are no UTF-8 at all.
TEST(ExportFiles, Utf8TextsMapAsTheirDecodedText)
{
    const ExportByteMap map
        = ExportByteMap::windows1252().with(u',', char16_t(-1)).with(u'/', u' ').with(u'"', u' ').with(0x00E3, u'a');
    const QStringList pieces = {QStringLiteral(","), QStringLiteral("/"), QStringLiteral("\""),
                                QStringLiteral("\u00e3"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
                                QStringLiteral("\u6f22"), QStringLiteral("\u0081"), QString::fromUtf8("\xF0\x9F\x98\x80")};
    quint32 seed = 777;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const qsizetype cuts[] = {-1, 0, 1, 3, 15, 16, 17, 33};
    for (int n = 0; n < 800; ++n) {
        QString text;
        const int length = int(next(70));
        for (int i = 0; i < length; ++i)
            text += next(6) == 0 ? pieces[int(next(quint32(pieces.size())))] : QString(QChar(u'a' + char16_t(next(26))));
        const qsizetype cut = cuts[n % 8];
        ExportBytes fromText, fromUtf8;
        fromText.appendMapped(text, map, cut);
        fromUtf8.appendMappedUtf8(text.toUtf8(), map, cut);
        ASSERT_EQ(fromUtf8.bytes(), fromText.bytes()) << qPrintable(text) << " cut " << cut;
    }
    // Not UTF-8: what the decoder makes of the bytes.
    const QByteArray broken[] = {"ab\xC3(", "abc\xE2\x82", "x\xF0\x9F\x98", "\xC0\xAF/", "x\xFFy,",
                                 "0123456789abcdef\xED\xA0\x80z"};
    for (const QByteArray &bytes : broken) {
        for (const qsizetype cut : cuts) {
            ExportBytes fromText, fromUtf8;
            fromText.appendMapped(QString::fromUtf8(bytes), map, cut);
            fromUtf8.appendMappedUtf8(bytes, map, cut);
            EXPECT_EQ(fromUtf8.bytes(), fromText.bytes()) << bytes.toHex().constData() << " cut " << cut;
        }
    }
}

// A file of many megabytes goes through the file's writing thread whole and in order, a block of
// lines built apart included; a cancel after many megabytes leaves the earlier file as it was.
TEST(ExportFiles, LargeFilesWholeInOrder)
{
    TestEnvironment env;
    QDir().mkpath(localFile(exportFolder()));
    const QString name = exportFolder() + QStringLiteral("big.txt");
    QByteArray expected;
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        ExportBytes block;
        for (int i = 0; i < 30000; ++i) {
            block.appendLatin1("bloco;");
            block.appendInteger(i, 6);
            block.endLine();
        }
        for (int i = 0; i < 400000; ++i) {
            if (i == 200000) {
                f.appendLines(block);
                expected += block.bytes().toByteArray();
            }
            f.appendInteger(i, 8);
            f.appendLatin1(";linha de teste com algum texto;");
            f.endLine();
            expected += QByteArray::number(i).rightJustified(8, '0') + ";linha de teste com algum texto;\r\n";
        }
        EXPECT_EQ(f.lines(), 430000);
        ASSERT_TRUE(f.commit());
    }
    ASSERT_GT(expected.size(), 16 << 20);
    EXPECT_TRUE(readBytes(localFile(name)) == expected);
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        for (int i = 0; i < 400000; ++i) {
            f.appendLatin1("outro conteudo que nao fica no disco");
            f.endLine();
        }
        f.cancel();
    }
    EXPECT_TRUE(readBytes(localFile(name)) == expected);
}

// ---- CMDEXPORTAR_Click ------------------------------------------------------------------------------

class ExportClick : public ::testing::Test {
protected:
    ExportCalls calls()
    {
        ExportCalls c;
        c.setCaminho = [this](const QString &t) { labels << t; };
        c.zembravel = [this] { ran << "Zembravel"; };
        c.simplificado = [this] { ran << "Simplificado"; };
        return c;
    }
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    QStringList labels, ran;
};

TEST_F(ExportClick, NoAnswerDoesNothing)
{
    boxes.answerNext(MessageBoxAnswer::No);
    exportarArquivoContabil(request(), calls());
    EXPECT_EQ(boxes.texts(), QStringList{msgIniciarExportacao()});
    EXPECT_EQ(boxes.shown()[0].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].defaultButton, 0);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(labels.isEmpty());
}

TEST_F(ExportClick, LabelWithoutAPathStops)
{
    ExportRequest r = request();
    r.caminhoAtual = QStringLiteral("C:\\");
    exportarArquivoContabil(r, calls());
    EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), msgEscolhaCaminho()}));
    EXPECT_TRUE(ran.isEmpty());
}

// A missing folder is reported, created, and the export goes on with the key's file name.
TEST_F(ExportClick, MissingFolderIsCreatedAndTheWriterRuns)
{
    ASSERT_FALSE(QDir(localFile(exportFolder())).exists());
    exportarArquivoContabil(request(), calls());
    EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), msgCaminhoNaoEncontrado()}));
    EXPECT_EQ(boxes.shown()[1].icon, MessageBoxIcon::Critical);
    EXPECT_TRUE(QDir(localFile(exportFolder())).exists());
    EXPECT_EQ(labels, (QStringList{exportFolder(), "C:\\ExportacaoContabil\\ZembravelRedeSuldeLojas010326.txt"}));
    EXPECT_EQ(ran, QStringList{"Zembravel"});

    boxes.clear();
    labels.clear();
    ExportRequest r = request();
    r.layoutSimplificado = true;
    exportarArquivoContabil(r, calls());
    EXPECT_EQ(boxes.texts(), QStringList{msgIniciarExportacao()});
    EXPECT_EQ(labels.last(), QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"));
    EXPECT_EQ(ran, (QStringList{"Zembravel", "Simplificado"}));
}

// An error raised by a writer (the lock) ends the export with its number and text.
TEST_F(ExportClick, WriterErrorIsShown)
{
    ExportCalls c = calls();
    c.zembravel = [] { throw RunTimeError(9999, QString(), QStringLiteral("Problemas ao gravar o bloqueio de movimento !")); };
    exportarArquivoContabil(request(), c);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("9999 - Problemas ao gravar o bloqueio de movimento !"));
}

} // namespace
