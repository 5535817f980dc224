(function () {
  'use strict';
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
  function key(cell, numeric) {
    if (!cell || cell.classList.contains('na') || cell.classList.contains('cell-error')) return null;
    var text = cell.textContent;
    if (!numeric) return text;
    var number = Number(text.replace(/[,%]/g, ''));
    return text === '' || isNaN(number) ? null : number;
  }
  Array.prototype.forEach.call(document.querySelectorAll('table.sortable'), function (table) {
    if (!table.tHead || !table.tBodies.length) return;
    var heads = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (th, column) {
      var button = document.createElement('button');
      button.type = 'button';
      while (th.firstChild) button.appendChild(th.firstChild);
      th.appendChild(button);
      button.addEventListener('click', function () {
        var numeric = th.classList.contains('num');
        var current = th.getAttribute('aria-sort');
        var ascending = current ? current === 'descending' : !numeric;
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        var body = table.tBodies[0];
        var rows = Array.prototype.map.call(body.rows, function (row, at) {
          return {row: row, key: key(row.cells[column], numeric), at: at};
        });
        rows.sort(function (a, b) {
          var x = a.key, y = b.key;
          if (x === null || y === null) return (x === null) - (y === null) || a.at - b.at;
          var order = numeric ? x - y : collator.compare(x, y);
          return (ascending ? order : -order) || a.at - b.at;
        });
        var sorted = document.createDocumentFragment();
        rows.forEach(function (r) { sorted.appendChild(r.row); });
        body.appendChild(sorted);
        table.dispatchEvent(new Event('sorted'));
      });
    });
  });
})();
(function () {
  'use strict';
  function filterable(name) { return document.querySelector('table[data-table="' + name + '"]'); }
  Array.prototype.forEach.call(document.querySelectorAll('input[data-filter]'), function (input) {
    var table = filterable(input.getAttribute('data-filter'));
    if (!table) return;
    var section = table.closest('section');
    var noMatch = section ? section.querySelector('.no-match') : null;
    var texts = null;
    function rowText(row) {
      if (!texts) texts = new WeakMap();
      var text = texts.get(row);
      if (text === undefined) { text = row.textContent.toLowerCase(); texts.set(row, text); }
      return text;
    }
    input.addEventListener('input', function () {
      var words = input.value.toLowerCase().split(/\s+/).filter(Boolean);
      var shown = table.hasAttribute('data-all') ? Infinity : Number(table.getAttribute('data-shown') || Infinity);
      var seen = 0;
      Array.prototype.forEach.call(table.tBodies[0].rows, function (row) {
        var text = words.length ? rowText(row) : '';
        var match = words.every(function (w) { return text.indexOf(w) >= 0; });
        var show = words.length ? match : seen < shown;
        seen += 1;
        row.hidden = !show;
      });
      if (noMatch) {
        noMatch.hidden = !words.length || Array.prototype.some.call(table.tBodies[0].rows, function (r) { return !r.hidden; });
      }
    });
    table.addEventListener('sorted', function () { input.dispatchEvent(new Event('input')); });
  });
  Array.prototype.forEach.call(document.querySelectorAll('button[data-show-all]'), function (button) {
    var table = filterable(button.getAttribute('data-show-all'));
    if (!table) return;
    button.addEventListener('click', function () {
      table.setAttribute('data-all', '');
      Array.prototype.forEach.call(table.tBodies[0].rows, function (row) { row.hidden = false; });
      button.parentNode.hidden = true;
    });
  });
  function unfold() {
    var id = decodeURIComponent(location.hash.slice(1));
    var target = id && document.getElementById(id);
    var fold = target && target.querySelector('details.fold');
    if (fold && !fold.open) { fold.open = true; target.scrollIntoView(); }
  }
  window.addEventListener('hashchange', unfold);
  unfold();
  var closed = [];
  window.addEventListener('beforeprint', function () {
    closed = Array.prototype.filter.call(document.querySelectorAll('details.fold'), function (d) { return !d.open; });
    closed.forEach(function (d) { d.open = true; });
  });
  window.addEventListener('afterprint', function () {
    closed.forEach(function (d) { d.open = false; });
    closed = [];
  });
})();
