// Holds the edit tools' parameter schemas against ajv (draft 2020-12): every
// document compiles, and for each example the schema's verdict and the
// reader's are what the example row says. Run by CTest with the path of the
// schema_examples program.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
let Ajv2020;
try {
  Ajv2020 = require("ajv/dist/2020").default;
} catch (e) {
  console.error("ajv@8 not found (NODE_PATH=" + (process.env.NODE_PATH ?? "") + "); run scripts/install-deps.sh");
  process.exit(1);
}

const data = JSON.parse(execFileSync(process.argv[2], { maxBuffer: 64 << 20 }).toString("utf8"));
const ajv = new Ajv2020({ strict: true, allowUnionTypes: true });
for (const format of ["uint64", "uint32", "uint8", "double", "float"]) ajv.addFormat(format, true);

let failures = 0;
const fail = (message) => {
  console.error("FAIL " + message);
  failures += 1;
};

const validators = new Map();
for (const tool of data.tools) {
  try {
    validators.set(tool.name, ajv.compile(tool.parameters));
  } catch (e) {
    fail(`${tool.name}: schema does not compile: ${e.message}`);
  }
}
if (data.tools.length !== 52) fail(`expected 51 edit tools and describe_project, got ${data.tools.length}`);

for (const row of data.examples) {
  const validate = validators.get(row.tool);
  if (!validate) {
    fail(`${row.tool}: no schema`);
    continue;
  }
  const schema = validate(row.arguments);
  const reader = row.reader;
  const expected = {
    both: [true, true],
    neither: [false, false],
    reader_only: [false, true],
    schema_only: [true, false],
  }[row.expect];
  if (!expected) {
    fail(`${row.tool} ${row.text}: unknown expectation ${row.expect}`);
    continue;
  }
  if (schema !== expected[0] || reader !== expected[1]) {
    const why = schema ? "" : " schema: " + ajv.errorsText(validate.errors);
    fail(`${row.tool} ${row.text}: schema ${schema}, reader ${reader} (${row.error ?? "read"}), expected ${row.expect}${why}`);
  }
  // Whatever the row says, the schema accepting what the reader refuses is
  // allowed only where a row names it as intended.
  if (schema && !reader && row.expect !== "schema_only") fail(`${row.tool} ${row.text}: schema accepts, reader refuses`);
}

console.log(`${validators.size} schemas compiled, ${data.examples.length} examples checked, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
