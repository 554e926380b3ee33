#include "CommandRecord.h"
#include "Commands.h"

namespace Commands {

const QVector<CommandSpec>& table()
{
    static const QVector<CommandSpec> commands{
        {"version", "", "print the module's version text", "", {}, 0, 0, version},
        {"reset", "", "reset the module and print its reset answer", "", {}, 0, 0, reset},
        {"temperature",
         "",
         "print the module's temperature (degrees Centigrade)",
         "",
         {{"fahrenheit", "", "in degrees Fahrenheit"}},
         0,
         0,
         temperature},
        {"read", "x|y", "print one reading of the X or Y channel", "", {}, 1, 1, readChannel},
        {"get",
         "NAME",
         "print a property of the control",
         "NAME is a property of the control's interface in any letter case, for example\n"
         "SN, GainX, ZoomY, Threshold1, TemperatureOffset, ModuleName.",
         {},
         1,
         1,
         getProperty},
        {"set",
         "NAME VALUE",
         "set a property of the control",
         "VALUE must convert to the property's type (a 16-bit number for most);\n"
         "a value that does not convert is refused before anything is sent.",
         {{"records", "URL", "also record this change in the record store (as for provision)"}},
         2,
         2,
         CommandRecord::recorded<setProperty>},
        {"call",
         "NAME [ARGS...]",
         "call a method of the control and print its answer",
         "The arguments are the method's parameters in order; flags take on/off,\n"
         "1/0, true/false or yes/no. Methods that the module answers later (ReadEEPROM,\n"
         "Version, ReadXChan, ...) print the answer of their event.",
         {},
         1,
         -1,
         callMethod},
        {"raw",
         "TEXT",
         "send a command text unchanged and print the module's answer",
         "",
         {},
         1,
         1,
         raw},
        {"eeprom read",
         "ADDR",
         "print the value of one EEPROM cell (0 to 255)",
         "",
         {},
         1,
         1,
         eepromRead},
        {"eeprom write",
         "ADDR VALUE",
         "write one EEPROM cell and wait for the acknowledgement",
         "",
         {},
         2,
         2,
         eepromWrite},
        {"eeprom dump",
         "FILE",
         "save all 256 cells to an EEPROM data file",
         "The file has the setup program's format: a header line \"Address\" TAB \"Value\",\n"
         "then \"n\" TAB value for cells 0 to 255, CR LF after every line. It is written\n"
         "only when every cell was read; an existing file is replaced as a whole.\n"
         "FILE \"-\" is standard output; it, a pipe, a device or /dev/stdout is written\n"
         "directly, once every cell was read.",
         {},
         1,
         1,
         eepromDump},
        {"eeprom restore",
         "FILE",
         "write an EEPROM data file into the module and verify it",
         "The whole file is checked first: lines may end in CR LF, CR or LF, header\n"
         "lines may stand anywhere, a TAB or a space separates address and value, both\n"
         "decimals from 0 to 255. Any other line refuses the file, naming the line,\n"
         "before anything is sent. Every record is written in file order, each waiting\n"
         "for its acknowledgement, then every written cell is read back and compared.\n"
         "FILE \"-\" is standard input.",
         {{"records", "URL", "also record this change in the record store (as for provision)"}},
         1,
         1,
         CommandRecord::recorded<eepromRestore>},
        {"eeprom diff",
         "FILE",
         "list the cells in which the module and a data file differ",
         "Prints \"address TAB module TAB file\" for each differing cell; exit status 5\n"
         "when any cell differs. FILE \"-\" is standard input.",
         {},
         1,
         1,
         eepromDiff},
        {"coef load",
         "x|y FILE",
         "load one axis's coefficient table from a file",
         "The file holds 56 decimal values from 0 to 255 separated by blanks, tabs or\n"
         "line ends; it is checked as a whole before anything is sent.",
         {{"records", "URL", "also record this change in the record store (as for provision)"}},
         2,
         2,
         CommandRecord::recorded<coefLoad>},
        {"monitor",
         "",
         "print X and Y readings as CSV lines time_ms,x,y",
         "Runs until --count samples are printed, or until Ctrl-C.",
         {{"interval", "MS", "time between samples (default 500)"},
          {"count", "N", "number of samples (default: until interrupted)"}},
         0,
         0,
         monitor},
        {"ports",
         "",
         "list the serial ports, their USB identity and whether they can be opened",
         "Each line: device, the port number that resolves to it (port map and\n"
         "TK28950_PORT_<N>), its /dev/serial/by-id name, USB vendor:product id, serial\n"
         "number, description, and whether this user may open it now.",
         {{"probe", "", "ask each free port for the module's version"}},
         0,
         0,
         listPorts},
        {"provision",
         "RECIPE",
         "provision modules to a recipe, all at once, and record each",
         "One module per --device or per --port (either repeated; default --port 1),\n"
         "each in a process of its own. Steps: identify, before, apply, verify, check,\n"
         "record; the first that fails ends that module's run. The recipe is checked\n"
         "whole first: a problem is printed as FILE:LINE and nothing is sent (exit 2).\n"
         "Exit status 0 when every module passed, 1 when any failed. The record goes\n"
         "to --records, TK28950_RECORDS, \"records\" in the configuration file or the\n"
         "default SQLite file; when that store cannot be reached, to the local spool.",
         {{"operator", "NAME", "who provisions (default: the login name)"},
          {"station", "NAME", "which station (default: the host name)"},
          {"batch", "ID", "the batch the modules belong to"},
          {"records", "URL", "sqlite:PATH or postgresql://USER[:PASSWORD]@HOST[:PORT]/DB"}},
         1,
         1,
         provision},
        {"records list",
         "",
         "list the records of provisioning runs and module changes",
         "One record a line, oldest first; --json: one object a line; --csv: CSV.",
         {{"sn", "N", "only this serial number"},
          {"batch", "ID", "only this batch"},
          {"outcome", "pass|fail", "only this outcome"},
          {"since", "DATE", "only records started at or after DATE (ISO 8601, UTC)"},
          {"csv", "", "comma-separated values with a header line"},
          {"records", "URL", "the record store (as for provision)"}},
         0,
         0,
         recordsList},
        {"records show",
         "ID",
         "show one record with the cells that changed, before -> after",
         "ID may be the start of a record's id when only one record has it.",
         {{"records", "URL", "the record store (as for provision)"}},
         1,
         1,
         recordsShow},
        {"records sync",
         "",
         "send the spooled records to the record store, each exactly once",
         "",
         {{"records", "URL", "the record store (as for provision)"}},
         0,
         0,
         recordsSync},
    };
    return commands;
}

} // namespace Commands
