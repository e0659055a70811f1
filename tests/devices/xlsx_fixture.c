/* Writes a device list workbook with libxlsxwriter (shared strings) for the
 * workbook reader's tests: xlsx_fixture <path>. */
#include <xlsxwriter.h>

/* Builds the workbook in memory as three sheets, each with a header row and one data row, and
   writes it out at the end. The rows refer to each other by number: the device has nID 41 and
   GroupID 42, the group has ID 42, and the channel names both. */
int main(int argc, char **argv)
{
    /* Exit code 2 means no path was given; 1 is kept for a failed write. */
    if (argc < 2)
        return 2;
    lxw_workbook *book = workbook_new(argv[1]);
    lxw_worksheet *dev = workbook_add_worksheet(book, "Devices");
    const char *heads[] = {"AgreementType", "IP", "nID", "DeviceName", "P2PID", "Protocol", "MediaPort",
                           "ChannelNum", "DevType", "m_nLoginType", "DeviceType", "GroupID", "encode",
                           "UserName", "Password", "HttpPort", "PrivatePort", "LoginPortType"};
    /* The bound must match the length of heads, and the column numbers below are positions in it:
       11 is GroupID, 15 HttpPort. */
    for (int c = 0; c < 18; ++c)
        worksheet_write_string(dev, 0, (lxw_col_t)c, heads[c], NULL);
    worksheet_write_string(dev, 1, 0, "Private", NULL);
    worksheet_write_string(dev, 1, 1, "127.0.0.7", NULL);
    worksheet_write_number(dev, 1, 2, 41, NULL);
    worksheet_write_string(dev, 1, 3, "Shared \"strings\", too", NULL);
    /* Column 4 is skipped, as are 8 to 10 and 12 to 14, so those cells are absent from the row. */
    worksheet_write_number(dev, 1, 5, 0, NULL);
    worksheet_write_number(dev, 1, 6, 9000, NULL);
    worksheet_write_number(dev, 1, 7, 1, NULL);
    worksheet_write_number(dev, 1, 11, 42, NULL);
    worksheet_write_number(dev, 1, 15, 81, NULL);
    worksheet_write_number(dev, 1, 16, 9001, NULL);
    worksheet_write_number(dev, 1, 17, 2, NULL);
    lxw_worksheet *grp = workbook_add_worksheet(book, "Groups");
    worksheet_write_string(grp, 0, 0, "GroupName", NULL);
    worksheet_write_string(grp, 0, 1, "ParentID", NULL);
    worksheet_write_string(grp, 0, 2, "ID", NULL);
    /* Same text as the device name, so both cells share one string table entry. */
    worksheet_write_string(grp, 1, 0, "Shared \"strings\", too", NULL);
    worksheet_write_number(grp, 1, 1, 1, NULL);
    worksheet_write_number(grp, 1, 2, 42, NULL);
    lxw_worksheet *ch = workbook_add_worksheet(book, "Channels");
    const char *chHeads[] = {"StreamType", "DeviceID", "ID", "GroupID", "ChannelName", "number"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ch, 0, (lxw_col_t)c, chHeads[c], NULL);
    worksheet_write_number(ch, 1, 0, 1, NULL);
    worksheet_write_number(ch, 1, 1, 41, NULL);
    /* ID and GroupID are text cells here, while DeviceID is a number. */
    worksheet_write_string(ch, 1, 2, "77", NULL);
    worksheet_write_string(ch, 1, 3, "42", NULL);
    worksheet_write_string(ch, 1, 4, "Door", NULL);
    worksheet_write_number(ch, 1, 5, 0, NULL);
    /* The file is written only here, and the call also frees the workbook and its sheets. */
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
