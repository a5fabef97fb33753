/*
 * Holds the browser's side of the guest pages as one JavaScript text, which source() hands out as
 * bytes. The text wraps itself in a function, so its names stay out of the page's global scope. It
 * adds to markup the server has already written: steppers and totals on the menu, filters, live
 * order steps, rating values. Each part looks up its elements by the ids, classes and data
 * attributes the page builders write, and does nothing where they are absent, so one script serves
 * pages of different kinds. A name changed in the markup must therefore change here too.
 */
#include "functions/guest/guest_page_script.h"

namespace GuestPageScript {

// forward() runs at once because it needs only the address; the other parts wait for
// DOMContentLoaded, when the elements exist. filters() is started from the end of menu(), so it
// needs quantity inputs and the checkout card on the page. Setting input.value from code raises no
// "input" event, which is why stepper() calls `changed` itself after each click. It treats an
// unreadable value as `low`: with a range of 0 to 5, an empty input goes to 1 on "+" and stays 0
// on "−", and 5 stays 5 on "+".
QByteArray source()
{
    return QByteArrayLiteral(R"js('use strict';
(function () {
  function rupees(value) { return '\u20b9' + Math.round(value); }

  // A "−" or "+" beside a number input: moves its value by `delta` within `low` and `high`,
  // then calls `changed`.
  function stepper(input, text, title, delta, low, high, changed) {
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'stepper';
    button.title = title;
    button.setAttribute('aria-label', title);
    button.textContent = text;
    button.addEventListener('click', function () {
      var now = parseInt(input.value, 10);
      input.value = String(Math.min(high, Math.max(low, (isFinite(now) ? now : low) + delta)));
      changed();
    });
    return button;
  }

  // "/app/#/menu/<store>?…" as the hosted web app's links read: the page itself.
  function forward() {
    if (location.pathname !== '/app/' || location.hash.indexOf('#/') !== 0)
      return;
    var target = location.hash.slice(1);
    if (/^\/(menu|order|rate|reserve)\/[A-Za-z0-9_-]+/.test(target))
      location.replace(target);
  }

  function menu() {
    var inputs = Array.prototype.slice.call(document.querySelectorAll('input.qty'));
    var checkout = document.getElementById('checkout');
    if (!inputs.length || !checkout)
      return;
    var bar = document.createElement('button');
    bar.type = 'button';
    bar.id = 'summary';
    bar.className = 'summary';
    bar.hidden = true;
    bar.addEventListener('click', function () { checkout.scrollIntoView(); });
    document.querySelector('main').appendChild(bar);
    var line = document.getElementById('checkoutLine');
    var badge = document.createElement('span');
    badge.id = 'cartBadge';
    badge.hidden = true;
    document.querySelector('header').appendChild(badge);

    function quantityOf(input) {
      var quantity = parseInt(input.value, 10);
      return isFinite(quantity) && quantity > 0 ? quantity : 0;
    }
    function refresh() {
      var count = 0, total = 0;
      inputs.forEach(function (input) {
        var quantity = quantityOf(input);
        count += quantity;
        total += quantity * (parseFloat(input.getAttribute('data-price')) || 0);
      });
      bar.hidden = count === 0;
      bar.textContent = 'View Order  |  ' + rupees(total);
      badge.hidden = count === 0;
      badge.textContent = '\ud83d\udecd ' + count;
      if (line)
        line.textContent = count + ' items  |  Total: ' + rupees(total);
      inputs.forEach(function (input) {
        // At 0 the card offers "Add"; above it, the stepper.
        var adding = quantityOf(input) === 0;
        input.hidden = adding;
        input.parentNode.querySelector('button[title="Remove one"]').hidden = adding;
        input.parentNode.querySelector('button[title="Add one"]').textContent = adding ? 'Add' : '+';
      });
    }
    inputs.forEach(function (input) {
      var holder = input.parentNode;
      holder.insertBefore(stepper(input, '\u2212', 'Remove one', -1, 0, parseInt(input.max, 10), refresh), input);
      holder.appendChild(stepper(input, '+', 'Add one', 1, 0, parseInt(input.max, 10), refresh));
      input.addEventListener('input', refresh);
    });
    refresh();
    filters();
  }

  // The category tabs and dietary chips: the tabs list the groups that keep a product under
  // the chip; a chosen tab shows its group alone. Quantities chosen stay in the order.
  function filters() {
    var tabs = document.getElementById('categoryTabs');
    var chips = document.getElementById('dietChips');
    if (!tabs || !chips)
      return;
    var category = '', diet = '';
    var sections = Array.prototype.slice.call(document.querySelectorAll('section[data-category]'));
    function select(strip, attribute, value) {
      Array.prototype.forEach.call(strip.querySelectorAll('button'), function (button) {
        button.classList.toggle('selected', button.getAttribute(attribute) === value);
      });
    }
    function apply() {
      var kept = {};
      sections.forEach(function (section) {
        var any = false;
        Array.prototype.forEach.call(section.querySelectorAll('.item'), function (card) {
          var passes = diet === '' || card.getAttribute('data-diet') === diet;
          card.hidden = !passes;
          any = any || passes;
        });
        var name = section.getAttribute('data-category');
        kept[name] = any;
        section.hidden = !any || (category !== '' && category !== name);
      });
      Array.prototype.forEach.call(tabs.querySelectorAll('button'), function (button) {
        var name = button.getAttribute('data-category');
        button.hidden = name !== '' && !kept[name];
      });
      select(tabs, 'data-category', category);
      select(chips, 'data-diet', diet);
    }
    tabs.addEventListener('click', function (event) {
      var button = event.target.closest('button');
      if (button) { category = button.getAttribute('data-category'); apply(); }
    });
    chips.addEventListener('click', function (event) {
      var button = event.target.closest('button');
      if (button) { diet = button.getAttribute('data-diet'); apply(); }
    });
    apply();
  }

  // The steps follow the stored order: the page asks for itself again every 5 s.
  function status() {
    var steps = document.querySelector('ol.steps');
    if (!steps)
      return;
    setInterval(function () {
      fetch(location.href, { cache: 'no-store', credentials: 'omit' })
        .then(function (reply) { return reply.ok ? reply.text() : null; })
        .then(function (html) {
          if (!html)
            return;
          var fresh = new DOMParser().parseFromString(html, 'text/html').querySelectorAll('ol.steps li');
          var shown = steps.querySelectorAll('li');
          for (var i = 0; i < fresh.length && i < shown.length; ++i) {
            shown[i].className = fresh[i].className;
            shown[i].textContent = fresh[i].textContent;
          }
        })
        .catch(function () {});
    }, 5000);
  }

  // Each rating row shows its slider's value, one decimal and "/5".
  function ratings() {
    Array.prototype.forEach.call(document.querySelectorAll('label.rating'), function (row) {
      var slider = row.querySelector('input[type=range]');
      var shown = row.querySelector('.ratingValue');
      slider.addEventListener('input', function () { shown.textContent = Number(slider.value).toFixed(1) + '/5'; });
    });
  }

  // The party size's minus and plus, each off at its end of the range.
  function guests() {
    var count = document.querySelector('input[name=guests]');
    if (!count)
      return;
    var low = parseInt(count.min, 10), high = parseInt(count.max, 10);
    function value() { var n = parseInt(count.value, 10); return isFinite(n) ? n : low; }
    var minus = stepper(count, '\u2212', 'Fewer guests', -1, low, high, update);
    var plus = stepper(count, '+', 'More guests', 1, low, high, update);
    function update() {
      minus.disabled = value() <= low;
      plus.disabled = value() >= high;
    }
    count.parentNode.insertBefore(minus, count);
    count.parentNode.appendChild(plus);
    count.addEventListener('input', update);
    update();
  }

  // "Make Another Reservation" goes back to the form as it was filled in, where there is one.
  function again() {
    var link = document.getElementById('again');
    if (!link || history.length < 2)
      return;
    link.addEventListener('click', function (event) {
      event.preventDefault();
      history.back();
    });
  }

  forward();
  document.addEventListener('DOMContentLoaded', function () { menu(); status(); ratings(); guests(); again(); });
})();
)js");
}

}
