// The field tables of the sample site: the common fields and the fields of
// the record types ai, ao, bi, bo and calc, in field order.
#include "siteModel.h"

#include <deque>

namespace site {

namespace {

using kymsdr::initialDouble;
using kymsdr::initialFloat;
using kymsdr::initialShort;
using kymsdr::initialUshort;

// The alarm block shared by the analog types: limits, severities, deadbands.
std::vector<siteField> analogAlarms(int16_t limitType) {
    // Each setter returns a changed copy of the row, so a chain builds the finished field in
    // place. The four severity rows need their menu() call: without it the index stays at 0, which
    // is menuYesNo, not menuAlarmSevr. Only the limits follow limitType; the three deadbands stay
    // DOUBLE whatever the caller passes.
    return {
        row("HIHI", limitType, "Hihi Alarm Limit", GUI_ALARMS).pp().interest(1),
        row("LOLO", limitType, "Lolo Alarm Limit", GUI_ALARMS).pp().interest(1),
        row("HIGH", limitType, "High Alarm Limit", GUI_ALARMS).pp().interest(1),
        row("LOW", limitType, "Low Alarm Limit", GUI_ALARMS).pp().interest(1),
        row("HHSV", MENU_GLOBAL, "Hihi Severity", GUI_ALARMS).pp().interest(1).menu(menuAlarmSevr),
        row("LLSV", MENU_GLOBAL, "Lolo Severity", GUI_ALARMS).pp().interest(1).menu(menuAlarmSevr),
        row("HSV", MENU_GLOBAL, "High Severity", GUI_ALARMS).pp().interest(1).menu(menuAlarmSevr),
        row("LSV", MENU_GLOBAL, "Low Severity", GUI_ALARMS).pp().interest(1).menu(menuAlarmSevr),
        row("HYST", DOUBLE, "Alarm Deadband", GUI_ALARMS).interest(1),
        row("ADEL", DOUBLE, "Archive Deadband", GUI_DISPLAY).interest(1),
        row("MDEL", DOUBLE, "Monitor Deadband", GUI_DISPLAY).interest(1),
    };
}

// Display and conversion fields of ai and ao.
std::vector<siteField> analogDisplay() {
    // Each initial value is made by the helper that matches the field type: initialShort for PREC,
    // initialDouble for EGUF and EGUL, initialFloat for HOPR and LOPR. Changing a field type here
    // means changing its helper too. LINR sets no menu index, so it keeps the default 0.
    return {
        row("PREC", SHORT, "Display Precision", GUI_DISPLAY).interest(1).initial(initialShort(2)),
        row("LINR", MENU_CONVERT, "Linearization", GUI_CONVERT)
            .special(SPC_LINCONV)
            .pp()
            .interest(1),
        row("EGUF", DOUBLE, "Engineer Units Full", GUI_CONVERT)
            .special(SPC_LINCONV)
            .pp()
            .interest(1)
            .initial(initialDouble(10.0)),
        row("EGUL", DOUBLE, "Engineer Units Low", GUI_CONVERT)
            .special(SPC_LINCONV)
            .pp()
            .interest(1)
            .initial(initialDouble(-10.0)),
        row("EGU", STRING, "Engineering Units", GUI_DISPLAY).sized(16).interest(1),
        row("HOPR", FLOAT, "High Operating Range", GUI_DISPLAY)
            .interest(1)
            .initial(initialFloat(10.0f)),
        row("LOPR", FLOAT, "Low Operating Range", GUI_DISPLAY)
            .interest(1)
            .initial(initialFloat(-10.0f)),
    };
}

// Simulation fields; the severity is a record type menu where the type has one.
std::vector<siteField> simulation(int16_t simLinkType, bool severityMenu) {
    // With severityMenu set, SIMS is a MENU_RECORD field and its index stays 0, the first menu of
    // the record type itself. Otherwise it is a global menu and must name menuAlarmSevr. The flag
    // has to be false for ao, whose OIF field already uses record type menu 0; with true, both
    // fields would point at the same menu.
    const siteField severity =
        severityMenu ? row("SIMS", MENU_RECORD, "Sim mode Alarm Svrty", GUI_INPUTS).interest(2)
                     : row("SIMS", MENU_GLOBAL, "Sim mode Alarm Svrty", GUI_INPUTS)
                           .interest(2)
                           .menu(menuAlarmSevr);
    // Only SIOL follows the direction of the record: callers pass INLINK for ai and bi and OUTLINK
    // for ao and bo. SIML is an input link in each case. SIMS is prepared above because its type
    // depends on the flag, and it closes the block.
    return {
        row("SIOL", simLinkType, "Sim Input Specifctn", GUI_INPUTS).interest(1),
        row("SIML", INLINK, "Sim Mode Location", GUI_INPUTS).interest(1),
        row("SIMM", MENU_GLOBAL, "Simulation Mode").interest(1).menu(menuYesNo),
        severity,
    };
}

// Flattens the blocks of a record type into one field list, keeping the order of the blocks and of
// the rows inside them. For bi the blocks hold 2, 8, 2 and 4 rows, which gives 16 fields. Nothing
// checks for repeated names, so a caller must not combine blocks that define the same field.
std::vector<siteField> joined(std::vector<std::vector<siteField>> parts) {
    std::vector<siteField> all;
    for (auto& part : parts) {
        // Rows are copied, but their name, prompt and C type are plain pointers, so the copies
        // share the text of the originals. That text must outlive every table, as string literals
        // do. An empty block adds nothing.
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds the ai fields by placing the shared display, alarm and simulation blocks between rows of
// its own. Since offsets are laid out from the order, moving a row or block shifts the fields
// after it, and a row added to a shared block changes every record type that uses the block.
std::vector<siteField> aiFields() {
    // The braces mix literal row lists with calls that return vectors; each becomes one block for
    // joined(). VAL is the only row here that calls asl0(), so the other fields keep the default
    // access level 1. PBRK is a pointer whose size is written as 4 bytes, so the table does not
    // depend on the pointer width of the machine that runs this code.
    return joined({
        {
            row("VAL", DOUBLE, "Current EGU Value", GUI_INPUTS).pp().asl0(),
            row("INP", INLINK, "Input Link", GUI_INPUTS).special(SPC_HDWLINK).interest(1),
        },
        analogDisplay(),
        {
            row("AOFF", DOUBLE, "Adjustment Offset", GUI_CONVERT).pp().interest(1),
            row("ASLO", DOUBLE, "Adjustment Slope", GUI_CONVERT)
                .pp()
                .interest(1)
                .initial(initialDouble(1.0)),
            row("SMOO", FLOAT, "Smoothing", GUI_CONVERT).interest(1),
        },
        analogAlarms(FLOAT),
        {
            row("ESLO", DOUBLE, "Raw to EGU Slope", GUI_CONVERT)
                .pp()
                .interest(2)
                .initial(initialDouble(1.0)),
            row("RVAL", LONG, "Current Raw Value").pp(),
            row("ORAW", LONG, "Previous Raw Value").special(SPC_NOMOD).interest(3),
            row("PBRK", NOACCESS, "Ptrto brkTable")
                .sized(4)
                .special(SPC_NOMOD)
                .interest(4)
                .declared("void\t\t*"),
            row("INIT", SHORT, "Initialized?").special(SPC_NOMOD).interest(3),
            row("LBRK", SHORT, "LastBreak Point").special(SPC_NOMOD).interest(3),
            row("LALM", DOUBLE, "Last Value Alarmed").special(SPC_NOMOD).interest(3),
            row("ALST", DOUBLE, "Last Value Archived").special(SPC_NOMOD).interest(3),
            row("MLST", DOUBLE, "Last Val Monitored").special(SPC_NOMOD).interest(3),
        },
        simulation(INLINK, true),
    });
}

// Follows the same pattern as aiFields() with output rows: an output link, drive limits, a
// readback value and the action for INVALID. It shares the display and alarm blocks with ai, so a
// change to those blocks reaches both types.
std::vector<siteField> aoFields() {
    // OIF is the record type menu at index 0, written out although 0 is also the default. This is
    // why simulation() is called with false at the end, which gives SIMS the global severity menu.
    return joined({
        {
            row("VAL", DOUBLE, "Desired Output", GUI_OUTPUT).pp().asl0(),
            row("OUT", OUTLINK, "Output Link", GUI_OUTPUT).special(SPC_HDWLINK).interest(1),
            row("OROC", FLOAT, "Output Rate of Chang", GUI_OUTPUT).interest(1),
            row("DOL", INLINK, "Desired Output Loc", GUI_OUTPUT).interest(1),
            row("OMSL", MENU_GLOBAL, "Output Mode Select", GUI_OUTPUT).interest(1).menu(menuOmsl),
            row("OIF", MENU_RECORD, "Out Full/Incremental", GUI_OUTPUT).interest(1).menu(0),
        },
        analogDisplay(),
        {
            row("DRVH", DOUBLE, "Drive High Limit", GUI_OUTPUT).pp().interest(1),
            row("DRVL", DOUBLE, "Drive Low Limit", GUI_OUTPUT).pp().interest(1),
        },
        analogAlarms(FLOAT),
        {
            row("ESLO", DOUBLE, "EGU to Raw Slope", GUI_CONVERT)
                .pp()
                .interest(2)
                .initial(initialDouble(1.0)),
            row("RVAL", LONG, "Current Raw Value").pp(),
            row("ORAW", LONG, "Previous Raw Value").special(SPC_NOMOD).interest(3),
            row("RBV", LONG, "Readback Value").special(SPC_NOMOD),
            row("PVAL", DOUBLE, "Previous value").special(SPC_NOMOD).interest(3),
            row("PBRK", NOACCESS, "Ptrto brkTable")
                .sized(4)
                .special(SPC_NOMOD)
                .interest(4)
                .declared("void\t\t*"),
            row("INIT", SHORT, "Initialized?").special(SPC_NOMOD).interest(3),
            row("LBRK", SHORT, "LastBreak Point").special(SPC_NOMOD).interest(3),
            row("IVOA", MENU_GLOBAL, "INVALID output action", GUI_OUTPUT)
                .interest(2)
                .menu(menuIvoa),
            row("IVOV", DOUBLE, "INVALID output value", GUI_OUTPUT).interest(2),
            row("LALM", DOUBLE, "Last Value Alarmed").special(SPC_NOMOD).interest(3),
            row("ALST", DOUBLE, "Last Value Archived").special(SPC_NOMOD).interest(3),
            row("MLST", DOUBLE, "Last Val Monitored").special(SPC_NOMOD).interest(3),
        },
        simulation(OUTLINK, false),
    });
}

// The state names and severities of the binary types.
std::vector<siteField> binaryStates() {
    // The raw fields are ULONG here, while ai and ao declare theirs as LONG. ZNAM and ONAM carry
    // an explicit size of 20 bytes because a STRING has no length of its own in these tables. MASK
    // is the one row that asks for hexadecimal display.
    return {
        row("ZSV", MENU_GLOBAL, "Zero Error Severity", GUI_ALARMS)
            .pp()
            .interest(1)
            .menu(menuAlarmSevr),
        row("OSV", MENU_GLOBAL, "One Error Severity", GUI_ALARMS)
            .pp()
            .interest(1)
            .menu(menuAlarmSevr),
        row("COSV", MENU_GLOBAL, "Change of State Svr", GUI_ALARMS)
            .pp()
            .interest(1)
            .menu(menuAlarmSevr),
        row("ZNAM", STRING, "Zero Name", GUI_DISPLAY).sized(20).pp().interest(1),
        row("ONAM", STRING, "One Name", GUI_DISPLAY).sized(20).pp().interest(1),
        row("RVAL", ULONG, "Raw Value").pp(),
        row("ORAW", ULONG, "prev Raw Value").special(SPC_NOMOD).interest(3),
        row("MASK", ULONG, "Hardware Mask").special(SPC_NOMOD).interest(1).hex(),
    };
}

// Builds the bi fields around binaryStates(). INP comes before VAL here, the reverse of ai, and
// that order decides the offsets.
std::vector<siteField> biFields() {
    // LALM comes before MLST here, while bo lists them the other way round. Both are USHORT, so
    // swapping them would leave the record size alone and silently exchange their offsets.
    return joined({
        {
            row("INP", INLINK, "Input Link", GUI_INPUTS).special(SPC_HDWLINK).interest(1),
            row("VAL", ENUM, "Current Value", GUI_INPUTS).pp().asl0(),
        },
        binaryStates(),
        {
            row("LALM", USHORT, "Last Value Alarmed").special(SPC_NOMOD).interest(3),
            row("MLST", USHORT, "Last Value Monitored").special(SPC_NOMOD).interest(3),
        },
        simulation(INLINK, true),
    });
}

// Builds the bo fields around binaryStates(), with output rows before it and private pointers,
// readback and INVALID handling after it.
std::vector<siteField> boFields() {
    // HIGH is a hold time in seconds here, not the alarm limit of the same name from
    // analogAlarms(). Adding that block to bo would give the type two fields called HIGH. IVOV is
    // USHORT, whereas ao has a DOUBLE for it.
    return joined({
        {
            row("VAL", ENUM, "Current Value", GUI_OUTPUT).pp().asl0(),
            row("OMSL", MENU_GLOBAL, "Output Mode Select", GUI_OUTPUT).interest(1).menu(menuOmsl),
            row("DOL", INLINK, "Desired Output Loc", GUI_OUTPUT).interest(1),
            row("OUT", OUTLINK, "Output Link", GUI_OUTPUT).special(SPC_HDWLINK).interest(1),
            row("HIGH", FLOAT, "Seconds to Hold High", GUI_OUTPUT).interest(1),
        },
        binaryStates(),
        {
            row("RPVT", NOACCESS, "Record Private")
                .sized(4)
                .special(SPC_NOMOD)
                .interest(4)
                .declared("void\t\t*"),
            row("WDPT", NOACCESS, "Watch Dog Timer ID")
                .sized(4)
                .special(SPC_NOMOD)
                .interest(4)
                .declared("void\t\t*"),
            row("RBV", ULONG, "Readback Value").special(SPC_NOMOD),
            row("ORBV", ULONG, "Prev Readback Value").special(SPC_NOMOD).interest(3),
            row("MLST", USHORT, "Last Value Monitored").special(SPC_NOMOD).interest(3),
            row("LALM", USHORT, "Last Value Alarmed").special(SPC_NOMOD).interest(3),
            row("IVOA", MENU_GLOBAL, "INVALID outpt action", GUI_OUTPUT).interest(2).menu(menuIvoa),
            row("IVOV", USHORT, "INVALID outpt value", GUI_OUTPUT).interest(2),
        },
        simulation(OUTLINK, false),
    });
}

// Builds the calc fields step by step rather than through joined(), because three groups of twelve
// rows are generated from the letters A to L. Each call adds 60 more strings to the static store,
// so it is meant to run once, as it does from the initializer in recordTypes().
std::vector<siteField> calcFields() {
    std::vector<siteField> fields = {
        row("VAL", DOUBLE, "Value").asl0(),
        row("CALC", STRING, "Calculation", GUI_CALC).sized(40).special(SPC_CALC).pp(),
    };
    // The letters are literals with static lifetime, so they can serve directly as field names.
    // Letter A yields INPA, A and LA; letter L yields INPL, L and LL.
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F",
                                          "G", "H", "I", "J", "K", "L"};
    // Names and prompts live as long as the program: the tables keep pointers,
    // and a deque never moves what it holds.
    static std::deque<std::string> texts;
    // Stores the text and returns a pointer into the stored string. A short string may keep its
    // characters inside the object itself, so a container that moved its strings while growing
    // could leave earlier pointers dangling. The lambda needs no capture because texts is static.
    const auto keep = [](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    // The three letter loops stay separate so that all links come first, then the values, then the
    // previous values. Merging them would interleave the groups as INPA, A, LA and change the
    // field order.
    for (const char* letter : letters) {
        fields.push_back(row(keep(std::string("INP") + letter), INLINK,
                             keep(std::string("Input ") + letter), GUI_CALC)
                             .special(SPC_MOD)
                             .interest(1));
    }
    // calc lists its own display rows instead of calling analogDisplay(), which would also bring
    // LINR, EGUF and EGUL. The order differs as well, and PREC, HOPR and LOPR set no initial value
    // here.
    const std::vector<siteField> display = {
        row("EGU", STRING, "Units Name", GUI_DISPLAY).sized(16).interest(1),
        row("PREC", SHORT, "Display Precision", GUI_DISPLAY).interest(1),
        row("HOPR", FLOAT, "High Operating Rng", GUI_DISPLAY).interest(1),
        row("LOPR", FLOAT, "Low Operating Range", GUI_DISPLAY).interest(1),
    };
    fields.insert(fields.end(), display.begin(), display.end());
    // The result needs a name because begin() and end() must come from the same vector; two
    // separate calls would give iterators into two different ones.
    const std::vector<siteField> alarms = analogAlarms(FLOAT);
    fields.insert(fields.end(), alarms.begin(), alarms.end());
    for (const char* letter : letters) {
        // The name is the bare letter and needs no storing; only the prompt, such as "Value of
        // Input A", is assembled and must be kept.
        fields.push_back(row(letter, DOUBLE, keep(std::string("Value of Input ") + letter)).pp());
    }
    // These rows hold the previous values, so they are marked SPC_NOMOD and carry interest level
    // 3, like LALM, ALST and MLST below.
    for (const char* letter : letters) {
        fields.push_back(row(keep(std::string("L") + letter), DOUBLE,
                             keep(std::string("Prev Value of ") + letter))
                             .special(SPC_NOMOD)
                             .interest(3));
    }
    // RPCL is a NOACCESS field, so it states both its size and its C type, as every NOACCESS row
    // in these tables does.
    const std::vector<siteField> tail = {
        row("LALM", DOUBLE, "Last Value Alarmed").special(SPC_NOMOD).interest(3),
        row("ALST", DOUBLE, "Last Value Archived").special(SPC_NOMOD).interest(3),
        row("MLST", DOUBLE, "Last Val Monitored").special(SPC_NOMOD).interest(3),
        row("RPCL", NOACCESS, "Reverse Polish Calc")
            .sized(184)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("char\t\t"),
    };
    fields.insert(fields.end(), tail.begin(), tail.end());
    return fields;
}

} // namespace

// The table is built on the first call and then kept, so callers get a reference to the same
// vector each time and need not copy it.
const std::vector<siteField>& commonFields() {
    // These fields precede the own fields of every record type, so an insertion or a size change
    // here can shift offsets in all of them. NAME, DESC and ASG take 3 times 29, or 87 bytes, and
    // the one-byte PAD0 brings that to 88 before SCAN. ACKT is a menu field and takes its initial
    // value through initialUshort, where 1 is a choice within menuYesNo.
    static const std::vector<siteField> fields = {
        row("NAME", STRING, "Record Name").sized(29).special(SPC_NOMOD),
        row("DESC", STRING, "Descriptor", GUI_COMMON).sized(29),
        row("ASG", STRING, "Access Security Group", GUI_COMMON).sized(29).special(SPC_AS),
        row("PAD0", NOACCESS).sized(1).declared("char\t\t").pad(),
        row("SCAN", MENU_GLOBAL, "Scan Mechanism", GUI_SCAN)
            .special(SPC_SCAN)
            .interest(1)
            .menu(menuScan),
        row("PINI", MENU_GLOBAL, "Process at iocInit", GUI_SCAN).interest(1).menu(menuYesNo),
        row("PHAS", SHORT, "Scan Phase", GUI_SCAN).special(SPC_SCAN).interest(1),
        row("EVNT", SHORT, "Event Number", GUI_SCAN).special(SPC_SCAN).interest(1),
        row("DTYP", DEVICE, "Device Type", GUI_LINKS).interest(1),
        row("DISV", SHORT, "Disable Value", GUI_SCAN).initial(initialShort(1)),
        row("DISA", SHORT, "Disable"),
        row("SDIS", INLINK, "Scanning Disable", GUI_SCAN).interest(1),
        row("PROC", UCHAR, "Force Processing").pp().interest(3),
        row("PACT", UCHAR, "Record active").special(SPC_NOMOD).interest(1),
        row("STAT", MENU_GLOBAL, "Alarm Status").special(SPC_NOMOD).menu(menuAlarmStat),
        row("SEVR", MENU_GLOBAL, "Alarm Severity").special(SPC_NOMOD).menu(menuAlarmSevr),
        row("NSTA", MENU_GLOBAL, "New Alarm Status")
            .special(SPC_NOMOD)
            .interest(2)
            .menu(menuAlarmStat),
        row("NSEV", MENU_GLOBAL, "New Alarm Severity")
            .special(SPC_NOMOD)
            .interest(2)
            .menu(menuAlarmSevr),
        row("ACKS", MENU_GLOBAL, "Alarm Ack Severity")
            .special(SPC_NOMOD)
            .interest(2)
            .menu(menuAlarmSevr),
        row("ACKT", MENU_GLOBAL, "Alarm Ack Transient", GUI_ALARMS)
            .special(SPC_NOMOD)
            .interest(2)
            .menu(menuYesNo)
            .initial(initialUshort(1)),
        row("LCNT", UCHAR, "Lock Count").special(SPC_NOMOD).interest(2),
        row("DISP", UCHAR, "Disable putField"),
        row("UDF", UCHAR, "Undefined").pp().interest(1).initial(kymsdr::initialUchar(1)),
        row("TIME", NOACCESS, "Time")
            .sized(8)
            .special(SPC_NOMOD)
            .interest(2)
            .declared("TS_STAMP\t"),
        row("LSET", NOACCESS, "Lock Set")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("unsigned long\t"),
        row("PPN", NOACCESS, "addr of PUTNOTIFY")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("void\t\t*"),
        row("ASP", NOACCESS, "Access Security Pvt")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("void\t\t*"),
        row("DPVT", NOACCESS, "Device Private")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("void\t\t*"),
        row("RSET", NOACCESS, "Address of RSET")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("struct rset\t*"),
        row("DSET", NOACCESS, "DSET address")
            .sized(4)
            .special(SPC_NOMOD)
            .interest(4)
            .declared("struct dset\t*"),
        row("FLNK", FWDLINK, "Forward Process Link", GUI_LINKS).interest(1),
    };
    return fields;
}

// Gives each record type its name and own fields only; the common ones stay in commonFields() and
// are not repeated here. The table is built once, on the first call.
const std::vector<siteRecordType>& recordTypes() {
    // The position sets the record type index: ai is 1, ao 2, bi 3, bo 4 and calc 5. A new type
    // belongs at the end, since inserting it earlier would renumber those after it. The strings
    // kept by calcFields() are constructed before this vector is complete, so at exit they are
    // destroyed after it.
    static const std::vector<siteRecordType> types = {
        {"ai", aiFields()}, {"ao", aoFields()},     {"bi", biFields()},
        {"bo", boFields()}, {"calc", calcFields()},
    };
    return types;
}

} // namespace site
