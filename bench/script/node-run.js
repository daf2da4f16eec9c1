// Runs one function of a benchmark script in node, with the output of orvane-script-run:
// "OK <function>(<argument>) result=<value> ms=<milliseconds>".
const fs = require('fs');
const vm = require('vm');
const [file, name, argument] = process.argv.slice(2);
vm.runInThisContext(fs.readFileSync(file, 'utf8'), {filename: file});
const f = globalThis[name];
const start = process.hrtime.bigint();
const result = f(Number(argument));
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(`OK ${name}(${argument}) result=${result} ms=${ms.toFixed(1)}`);
