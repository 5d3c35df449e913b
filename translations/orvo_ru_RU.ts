<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>OrvoUi</name>
    <message>
        <source>log recording enabled</source>
        <extracomment>запись логов включена</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <extracomment>Светлая</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <extracomment>Системная</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <extracomment>Тёмная</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVO started</source>
        <extracomment>ORVO запущен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service pipe is served by another account (uid %1) — not used</source>
        <extracomment>пайп сервиса обслуживает чужая учётная запись (uid %1) — не используется</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>service pipe connected</source>
        <extracomment>подключено к пайпу сервиса</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <extracomment>не удалось открыть %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>config is not a JSON object</source>
        <extracomment>конфиг не является JSON-объектом</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>service unreachable — will retry</source>
        <extracomment>сервис недоступен — повтор</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvo-service not run as administrator: other users can change %1</source>
        <extracomment>orvo-service не запущен от администратора: %1 могут менять другие</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting for the ORVO service pipe</source>
        <extracomment>ожидаем пайп службы ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvo-service not found next to orvo-gui</source>
        <extracomment>orvo-service не найден рядом с orvo-gui</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvo-service spawned (portable)</source>
        <extracomment>orvo-service запущен (portable)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot spawn orvo-service</source>
        <extracomment>не удалось запустить orvo-service</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connecting via %1 (split mode %2)</source>
        <extracomment>подключение через %1 (split mode %2)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No config yet — import a vless:// link or a config file.</source>
        <extracomment>Конфига ещё нет — импортируйте vless:// ссылку или файл конфигурации.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service is running — connecting…</source>
        <extracomment>Служба запущена — подключаемся…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another VPN tunnel is active — asking</source>
        <extracomment>обнаружен другой активный VPN-туннель — уточняем</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another VPN tunnel is already active. Two VPN tunnels with a default route at the same time break the network.

Disconnect the other VPN first. Connect anyway?</source>
        <extracomment>Обнаружен другой активный VPN-туннель. Два VPN-туннеля с маршрутом по умолчанию одновременно ломают сеть.

Сначала отключите другой VPN. Всё равно подключиться?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connect cancelled: another VPN tunnel is active</source>
        <extracomment>подключение отменено: активен другой VPN-туннель</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection failed</source>
        <extracomment>Не удалось подключиться</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>auto-connect on launch</source>
        <extracomment>автоподключение при запуске</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ORVO service is not responding</source>
        <extracomment>Служба ORVO не отвечает</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <extracomment>Подключено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnecting…</source>
        <extracomment>Отключение…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting…</source>
        <extracomment>Подключение…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <extracomment>Отключено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t connect: another VPN connection is active</source>
        <extracomment>Не удалось подключиться: активен другой VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tunnel error</source>
        <extracomment>Ошибка туннеля</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DPI blocking detected — switched to %1 (UDP) to stay connected</source>
        <extracomment>Обнаружена DPI-блокировка — переключился на %1 (UDP), остаёмся на связи</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection failed — trying %1</source>
        <extracomment>Соединение не удалось — пробуем %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no active tunnel</source>
        <extracomment>нет активного туннеля</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>Подключить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>Отключить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <extracomment>Состояние</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uptime</source>
        <extracomment>Аптайм</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <extracomment>Приём</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <extracomment>Передача</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <extracomment>Главная</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <extracomment>Обмен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <extracomment>Настройки</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <extracomment>Добавить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server</source>
        <extracomment>Сервер</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers</source>
        <extracomment>Серверы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disconnected</source>
        <extracomment>отключено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connected (%1 • %2)</source>
        <extracomment>подключено (%1 • %2)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VPN connected</source>
        <extracomment>VPN подключён</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VPN disconnected</source>
        <extracomment>VPN отключён</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traffic is protected</source>
        <extracomment>Трафик под защитой</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tunnel is down</source>
        <extracomment>Туннель не активен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>offline</source>
        <extracomment>офлайн</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>measuring…</source>
        <extracomment>замер…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>was %1 ms</source>
        <extracomment>было %1 ms</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>base %1 ms</source>
        <extracomment>эталон %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>direct</source>
        <extracomment>напрямую</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baseline %1 ms → now %2 ms</source>
        <extracomment>Эталон %1 ms → сейчас %2 ms</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On air %1% — %2 services through the tunnel</source>
        <extracomment>На связи %1% — сервисов через туннель: %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tunnel — probes go direct</source>
        <extracomment>Нет туннеля — замеры напрямую</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 services slower than baseline</source>
        <extracomment>Медленнее эталона: %1 из %2 сервисов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All services at baseline</source>
        <extracomment>Все сервисы на уровне эталона</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Establishing baseline…</source>
        <extracomment>Устанавливаем эталон…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: detecting…</source>
        <extracomment>Сеть: определяем…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: %1</source>
        <extracomment>Сеть: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baseline reset — re-measuring</source>
        <extracomment>Эталон сброшен — замеряем заново</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>current</source>
        <extracomment>текущая</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last used %1 · %2 probes</source>
        <extracomment>Последний раз %1 · замеров: %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>detecting…</source>
        <extracomment>определяем…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 network · current: %1</source>
        <extracomment>Сетей: 1 · текущая: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 networks · current: %2</source>
        <extracomment>Сетей: %1 · текущая: %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No networks recorded yet. Open Service health while connected — ORVO remembers each network&apos;s quality.</source>
        <extracomment>Сетей пока нет. Открой «Мониторинг сервисов» с подключённым туннелем — ORVO запомнит качество каждой сети.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <extracomment>Wi-Fi</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mobile network</source>
        <extracomment>Мобильная сеть</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi · %1</source>
        <extracomment>Wi-Fi · %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ethernet · %1</source>
        <extracomment>Ethernet · %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service health</source>
        <extracomment>Мониторинг сервисов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset baseline</source>
        <extracomment>Сбросить эталон</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency and uptime of foreign services through the tunnel. Baseline — the first healthy probes on this server; the delta shows how much slower or faster it got.</source>
        <extracomment>Задержка и доступность зарубежных сервисов через туннель. Эталон — первые удачные замеры на этом сервере; разница показывает, насколько стало медленнее или быстрее.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network comparison</source>
        <extracomment>Сравнение сетей</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality of the tunnel on each network</source>
        <extracomment>Качество туннеля в каждой сети</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uptime history</source>
        <extracomment>История доступности</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day-by-day uptime and drop timeline</source>
        <extracomment>Доступность по дням и хронология дропов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality dashboard</source>
        <extracomment>Панель качества</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything about your connection quality at a glance</source>
        <extracomment>Всё о качестве подключения на одном экране</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day-by-day reach of each service through the tunnel, and a timeline of every drop with its duration. Recorded while Service health is open.</source>
        <extracomment>Доступность каждого сервиса через туннель по дням и хронология всех дропов с их длительностью. Записывается, пока открыт «Мониторинг сервисов».</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent drops</source>
        <extracomment>Последние дропы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uptime per day, last 7 days</source>
        <extracomment>Доступность по дням, последние 7</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uptime over the last 7 days</source>
        <extracomment>Доступность за последние 7 дней</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality of the tunnel on each network you&apos;ve used — home, mobile, hotel. Recorded while Service health is open; the delta compares each network to the one you&apos;re on now.</source>
        <extracomment>Качество туннеля в каждой сети, где ты был, — дома, в мобильной сети, в отеле. Записывается, пока открыт «Мониторинг сервисов»; разница сравнивает каждую сеть с текущей.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency trend, 7 days</source>
        <extracomment>Задержка за 7 дней</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live latency and uptime through the tunnel</source>
        <extracomment>Задержка и доступность через туннель сейчас</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality on each network you&apos;ve used</source>
        <extracomment>Качество в каждой сети, где ты был</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history yet</source>
        <extracomment>Истории пока нет</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On air %1%</source>
        <extracomment>На связи %1%</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <extracomment>офф</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 days · %1 drops · 1 network</source>
        <extracomment>7 дней · дропов: %1 · сетей: 1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 days · %1 drops · %2 networks</source>
        <extracomment>7 дней · дропов: %1 · сетей: %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 drops in 7 days</source>
        <extracomment>Дропов за 7 дней: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ongoing</source>
        <extracomment>идёт</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 days · on air %1% · %2 drops</source>
        <extracomment>7 дней · на связи %1% · дропов: %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history yet — keep Service health open while connected.</source>
        <extracomment>Истории пока нет — держи «Мониторинг сервисов» открытым с подключённым туннелем.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <extracomment>%1 с</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 m %2 s</source>
        <extracomment>%1 мин %2 с</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No drops recorded — clean air.</source>
        <extracomment>Дропов не записано — чистый эфир.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup will contain your passwords and private keys for all servers added to ORVO VPN. Keep this information in a secure place.</source>
        <extracomment>Резервная копия будет содержать ваши пароли и закрытые ключи для всех серверов, добавленных в ORVO VPN. Храните эту информацию в надежном месте.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This backup was made by another version and cannot be restored</source>
        <extracomment>Эта резервная копия создана другой версией и не может быть восстановлена</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup holds no servers; nothing was changed</source>
        <extracomment>В резервной копии нет серверов; ничего не изменено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the configuration file. Check that it exists and is not damaged.</source>
        <extracomment>Не удалось открыть файл конфигурации. Проверьте, что он существует и не повреждён.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the format is not recognized. Expected a vless://, orvo:// link, a WG/OWG config or an .ovpn file.</source>
        <extracomment>%1: формат не распознан. Ожидается ссылка vless://, orvo://, конфиг WG/OWG или файл .ovpn.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: this is not a JSON configuration (the file is damaged).</source>
        <extracomment>%1: это не JSON-конфигурация (файл повреждён).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the JSON has no connection data (no containers[] or access keys).</source>
        <extracomment>%1: в JSON нет данных для подключения (нет containers[] или ключей доступа).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The configuration contains no containers or credentials to connect to the server.</source>
        <extracomment>Конфигурация не содержит поддерживаемых контейнеров и учётных данных для подключения к серверу.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the orvo:// link is damaged or is not a ORVO link.</source>
        <extracomment>%1: ссылка orvo:// повреждена или это не ссылка ORVO.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the vless:// link cannot be read — check that it is copied in full.</source>
        <extracomment>%1: ссылка vless:// не читается — проверьте, что она скопирована целиком.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: transport &apos;%2&apos; is not supported (tcp only).</source>
        <extracomment>%1: транспорт «%2» не поддерживается (только tcp).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: security &apos;%2&apos; is not supported (reality or tls).</source>
        <extracomment>%1: шифрование «%2» не поддерживается (reality или tls).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the reality link has no public key (pbk).</source>
        <extracomment>%1: в ссылке reality нет открытого ключа (pbk).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the config lacks PrivateKey, [Peer] PublicKey or Endpoint.</source>
        <extracomment>%1: в конфиге не хватает PrivateKey, [Peer] PublicKey или Endpoint.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: Endpoint must be host:port.</source>
        <extracomment>%1: Endpoint должен быть вида host:port.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the .ovpn file needs the &lt;ca&gt;, &lt;cert&gt; and &lt;key&gt; blocks.</source>
        <extracomment>%1: в файле .ovpn нужны блоки &lt;ca&gt;, &lt;cert&gt; и &lt;key&gt;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the .ovpn file has no remote host:port line.</source>
        <extracomment>%1: в файле .ovpn нет строки remote host:port.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The configuration has no data to connect to a server</source>
        <extracomment>Конфигурация не содержит данных для подключения к серверу</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <extracomment>Не удалось открыть файл</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot import configuration</source>
        <extracomment>Не удалось импортировать конфигурацию</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ErrorCode: %1. %2</source>
        <extracomment>Код ошибки: %1. %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection settings (*.json *.conf *.vpn);;All files (*)</source>
        <extracomment>Файлы настроек подключения (*.json *.conf *.vpn);;Все файлы (*)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <extracomment>Нельзя записать %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>imported → %1</source>
        <extracomment>импортирован → %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config imported:
%1</source>
        <extracomment>Конфиг импортирован:
%1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open config</source>
        <extracomment>Открыть конфиг</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open QR code image</source>
        <extracomment>Открыть изображение QR-кода</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.webp);;All files (*)</source>
        <extracomment>Изображения (*.png *.jpg *.jpeg *.bmp *.webp);;Все файлы (*)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import from QR code?</source>
        <extracomment>Импортировать из QR-кода?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decoded link:</source>
        <extracomment>Распознанная ссылка:</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <extracomment>Импортировать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>Отменить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>Закрыть</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot remove server during active connection</source>
        <extracomment>Невозможно удалить сервер во время активного подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to remove the server from application? All installed ORVO services will still remain on the server.</source>
        <extracomment>Удалить сервер из приложения? Все установленные сервисы ORVO останутся на сервере.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot delete the config file: %1</source>
        <extracomment>Не удалось удалить файл конфигурации: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server deleted</source>
        <extracomment>Сервер удалён</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot change the protocol while a tunnel is connected.</source>
        <extracomment>Невозможно изменить протокол во время активного соединения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the config file.</source>
        <extracomment>Не удалось записать файл конфигурации.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to clear the profile while there is an active connection</source>
        <extracomment>Невозможно очистить профиль, пока есть активное подключение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear %1 profile?</source>
        <extracomment>Очистить %1 профиль?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection configuration will be deleted for this device only</source>
        <extracomment>Конфигурация подключения будет удалена только для этого устройства</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <extracomment>Продолжить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cached profile cleared</source>
        <extracomment>%1 закэшированный профиль очищен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot remove the active protocol</source>
        <extracomment>Нельзя удалить активный протокол</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1 from the server?</source>
        <extracomment>Удалить %1 с сервера?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everyone you shared the configuration of your VPN with will no longer be able to connect to it</source>
        <extracomment>Все пользователи, с которыми вы поделились конфигурацией вашего VPN, больше не смогут к нему подключаться</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MTU must be 576-1500</source>
        <extracomment>MTU должен быть 576-1500</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keepalive must be 0-180</source>
        <extracomment>Keepalive должен быть 0-180</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no server is selected</source>
        <extracomment>сервер не выбран</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server file cannot be read</source>
        <extracomment>файл сервера не читается</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved. Applies on next connect</source>
        <extracomment>Сохранено. Применится при следующем подключении</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write config</source>
        <extracomment>Нельзя записать конфиг</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address and auth password are required</source>
        <extracomment>Нужны адрес сервера и пароль авторизации</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535</source>
        <extracomment>Порт должен быть числом от 1 до 65535</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the server config</source>
        <extracomment>Не удалось записать конфиг сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hysteria2 server added</source>
        <extracomment>Сервер Hysteria2 добавлен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OWG is already set up on your server. Import the config or the key to connect.</source>
        <extracomment>OWG уже настроен на вашем сервере. Импортируйте конфиг или ключ, чтобы подключиться.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a vless:// key via the field above or a settings file to use VLESS.</source>
        <extracomment>Импортируйте ключ vless:// через поле выше или файл настроек, чтобы использовать VLESS.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot rename the server: %1</source>
        <extracomment>Не удалось переименовать сервер: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server has been renamed.</source>
        <extracomment>Сервер переименован.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup files (*.backup)</source>
        <extracomment>Файлы резервных копий (*.backup)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot delete the subscription</source>
        <extracomment>Не удалось удалить подписку</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete subscription?</source>
        <extracomment>Удалить подписку?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its servers will be removed.</source>
        <extracomment>её серверы будут удалены.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup is not encrypted</source>
        <extracomment>Резервная копия не зашифрована</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save backup file</source>
        <extracomment>Сохранить резервную копию</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup file saved</source>
        <extracomment>Резервная копия сохранена</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open backup file</source>
        <extracomment>Открыть резервную копию</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import settings from a backup file?</source>
        <extracomment>Импортировать настройки из резервной копии?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All current settings will be reset</source>
        <extracomment>Все текущие настройки будут сброшены</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot restore backup settings during active connection</source>
        <extracomment>Невозможно восстановить настройки из резервной копии во время активного соединения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not a backup</source>
        <extracomment>Этот файл — не резервная копия</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds one server. It will replace the default server and become the current one.</source>
        <extracomment>В нём один сервер. Он заменит сервер по умолчанию и станет текущим.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings restored from backup file</source>
        <extracomment>Настройки восстановлены из файла резервной копии</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the subscription link you received from your VPN provider</source>
        <extracomment>Вставьте ссылку подписки, которую вы получили от своего VPN-провайдера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert the key, add a configuration file or scan the QR-code</source>
        <extracomment>Вставьте ключ, добавьте файл конфигурации или отсканируйте QR-код</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <extracomment>Соединение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other connection options</source>
        <extracomment>Другие варианты подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <extracomment>Ссылка</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the key</source>
        <extracomment>Вставьте ключ</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <extracomment>Вставить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recommended</source>
        <extracomment>Рекомендуется</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVO website ↗</source>
        <extracomment>Сайт ORVO ↗</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can save your settings to a backup file to restore them the next time you install the application.</source>
        <extracomment>Вы можете сохранить настройки в файл резервной копии, чтобы восстановить их при следующей установке приложения.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make a backup</source>
        <extracomment>Создать резервную копию</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore from backup</source>
        <extracomment>Восстановить из резервной копии</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back up your configuration</source>
        <extracomment>Создать резервную копию конфигурации</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address</source>
        <extracomment>Адрес сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port (default 443)</source>
        <extracomment>Порт (по умолчанию 443)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auth password</source>
        <extracomment>Пароль авторизации</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SNI (e.g. www.wikipedia.org)</source>
        <extracomment>SNI (напр. www.wikipedia.org)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Obfs password (salamander, optional)</source>
        <extracomment>Пароль obfs (salamander, необязательно)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cert SHA256 pin (self-signed, optional)</source>
        <extracomment>SHA256-пин серта (self-signed, необязательно)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name (optional)</source>
        <extracomment>Имя (необязательно)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add server</source>
        <extracomment>Добавить сервер</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hysteria2 server</source>
        <extracomment>Сервер Hysteria2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the way that fits you best.</source>
        <extracomment>Выберите способ подключения, который подходит именно вам.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An obfuscated tunnel for comfortable everyday work, large downloads and video. Access to most sites.
Included with your server</source>
        <extracomment>Обфусцированный туннель для комфортной работы, больших загрузок и видео. Доступ к большинству сайтов.
включено в ваш сервер</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Helps you stay connected when sites and apps are unavailable or restricted in your region.
Free</source>
        <extracomment>Помогает оставаться на связи, когда сайты и приложения недоступны или ограничены в вашем регионе.
Бесплатно</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection settings</source>
        <extracomment>Настройки подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes apply on the next connection.</source>
        <extracomment>Изменения применятся при следующем подключении.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <extracomment>Сохранить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an installed protocol or add a new one.</source>
        <extracomment>Выберите установленный протокол или добавьте новый.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VPN protocol</source>
        <extracomment>VPN-протокол</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the image file</source>
        <extracomment>Не удалось прочитать файл изображения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image is too large to process</source>
        <extracomment>Изображение слишком большое для обработки</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No QR code found in the image</source>
        <extracomment>QR-код на изображении не найден</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server name</source>
        <extracomment>Имя сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No servers yet. Import one on the «+» page.</source>
        <extracomment>Серверов нет. Импортируйте сервер на странице «+».</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <extracomment>Подписки</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscription URL (https://…)</source>
        <extracomment>URL подписки (https://…)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add subscription</source>
        <extracomment>Добавить подписку</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-update subscriptions</source>
        <extracomment>Автообновление подписок</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh server lists every 6 hours</source>
        <extracomment>Обновлять списки серверов каждые 6 часов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subscriptions yet. Add one above.</source>
        <extracomment>Подписок пока нет. Добавьте выше.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <extracomment>Обновить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <extracomment>Удалить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A special ORVO protocol based on WireGuard. It delivers high connection speed and stable operation even in the most challenging network conditions.</source>
        <extracomment>Специальный протокол ORVO, основанный на WireGuard. Он обеспечивает высокую скорость соединения и гарантирует стабильную работу даже в самых сложных условиях.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WireGuard - popular VPN protocol with high performance, high speed and low power consumption.</source>
        <extracomment>WireGuard — популярный VPN-протокол с высокой производительностью, высокой скоростью и низким энергопотреблением.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XRay with REALITY masks VPN traffic as web traffic and protects against active probing. It is highly resistant to detection and offers high speed.</source>
        <extracomment>XRay с REALITY маскирует VPN-трафик под веб-трафик. Обладает высокой устойчивостью к обнаружению и обеспечивает высокую скорость соединения.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IKEv2/IPsec — a modern stable protocol, slightly faster than the others, restores the connection after signal loss. Built into recent Android and iOS versions.</source>
        <extracomment>IKEv2/IPsec — современный стабильный протокол, немного быстрее других, восстанавливает соединение после потери сигнала. Он имеет встроенную поддержку в последних версиях Android и iOS.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The most popular VPN protocol with flexible settings. Has its own security protocol with SSL/TLS for key exchange.</source>
        <extracomment>OpenVPN — самый популярный VPN-протокол с гибкой настройкой. Имеет собственный протокол безопасности с SSL/TLS для обмена ключами.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>settings</source>
        <extracomment>настройки</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connection settings</source>
        <extracomment>настройки подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>server settings</source>
        <extracomment>настройки сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear profile</source>
        <extracomment>Очистить профиль</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <extracomment>Удалить %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server %1</source>
        <extracomment>Сервер %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <extracomment>Авто</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 B</source>
        <extracomment>%1 Б</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <extracomment>%1 КБ</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <extracomment>%1 МБ</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>until %1</source>
        <extracomment>до %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching %1 subscriptions…</source>
        <extracomment>Загружаем подписки: %1…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching subscription…</source>
        <extracomment>Загружаем подписку…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <extracomment>%1 из %2</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n servers</source>
        <translation>
            <numerusform>%n сервер</numerusform>
            <numerusform>%n сервера</numerusform>
            <numerusform>%n серверов</numerusform>
        </translation>
    </message>
    <message>
        <source>Insecure HTTP subscription — a network attacker could inject servers. Prefer HTTPS.</source>
        <extracomment>Небезопасная HTTP-подписка — злоумышленник в сети может подменить серверы. Используйте HTTPS.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscription fetch failed</source>
        <extracomment>Не удалось загрузить подписку</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No supported servers in subscription</source>
        <extracomment>В подписке нет поддерживаемых серверов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save the subscription</source>
        <extracomment>Не удалось сохранить подписку</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscription %1 has expired</source>
        <extracomment>Подписка %1 истекла</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscription %1 expires in %2 days</source>
        <extracomment>Подписка %1 истекает через %2 дн.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Subscription imported: %n servers</source>
        <translation>
            <numerusform>Подписка импортирована: %n сервер</numerusform>
            <numerusform>Подписка импортирована: %n сервера</numerusform>
            <numerusform>Подписка импортирована: %n серверов</numerusform>
        </translation>
    </message>
    <message>
        <source>The protocol was removed from the server, but the server file could not be written.</source>
        <extracomment>Протокол удалён с сервера, но файл сервера не удалось записать.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has been removed from the server &apos;%2&apos;</source>
        <extracomment>%1 был удален с сервера &apos;%2&apos;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s answer names no server address.</source>
        <extracomment>В ответе сервера нет адреса сервера.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s answer is for another server (%1).</source>
        <extracomment>Ответ сервера относится к другому серверу (%1).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server is set up, but its file could not be written: %1</source>
        <extracomment>Сервер настроен, но его файл не удалось записать: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your server is set up and the config has been updated. Press Connect to go through it.</source>
        <extracomment>Сервер установлен, конфиг обновлён. Нажмите «Подключиться», чтобы войти через него.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 installed successfully.</source>
        <extracomment>%1 успешно установлен.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This protocol is not installed on the server.</source>
        <extracomment>Протокол не установлен на этом сервере.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Services are not available in this ORVO build.</source>
        <extracomment>Сервисы недоступны в этой сборке ORVO.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protocol</source>
        <extracomment>Протокол</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection format</source>
        <extracomment>Формат подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The client cannot be renamed.</source>
        <extracomment>Не удалось переименовать клиента.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <extracomment>Скопировано</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save the file: %1</source>
        <extracomment>Не удалось сохранить файл: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creation date: %1</source>
        <extracomment>Дата создания: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <extracomment>Переименовать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoke</source>
        <extracomment>Отозвать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <extracomment>Удалить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Client name</source>
        <extracomment>Имя клиента</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you trust this server?</source>
        <extracomment>Доверяете этому серверу?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the first connection to %1. The server&apos;s key fingerprint is:
%2
Compare it with the one the server shows (ssh-keygen -lf on its host key) before you go on.</source>
        <extracomment>Это первое подключение к %1. Отпечаток ключа сервера:
%2
Сравните его с отпечатком, который показывает сервер (ssh-keygen -lf для его ключа хоста), прежде чем продолжить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trust and continue</source>
        <extracomment>Доверять и продолжить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s key has changed</source>
        <extracomment>Ключ сервера изменился</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key of %1 is not the one confirmed before. This happens when the server was reinstalled, or when someone stands between you and the server.
Confirmed before:
%2
Shown now:
%3
Trust the new key only if you know why it changed.</source>
        <extracomment>Ключ %1 не совпадает с подтверждённым ранее. Так бывает после переустановки сервера или когда кто-то вклинился между вами и сервером.
Подтверждён ранее:
%2
Сейчас:
%3
Доверяйте новому ключу, только если знаете, почему он изменился.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trust the new key</source>
        <extracomment>Доверять новому ключу</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing OpenVPN</source>
        <extracomment>Устанавливается OpenVPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More detailed</source>
        <extracomment>Подробнее</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network protocol</source>
        <extracomment>Сетевой протокол</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port must be in the range from 1 to 65535</source>
        <extracomment>Порт должен быть в диапазоне от 1 до 65535</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <extracomment>Порт</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install</source>
        <extracomment>Установить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove server from application</source>
        <extracomment>Удалить сервер из приложения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up your server</source>
        <extracomment>Настроить ваш сервер</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server IP address:[port]</source>
        <extracomment>IP-адрес:[порт] сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH username</source>
        <extracomment>Имя пользователя SSH</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address field cannot be empty</source>
        <extracomment>Поле с адресом сервера не может быть пустым</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The username field cannot be empty</source>
        <extracomment>Поле с логином не может быть пустым</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password/private key field cannot be empty</source>
        <extracomment>Поле с паролем/закрытым ключом не может быть пустым</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All the data you enter stays strictly confidential and is never passed to or disclosed to any third party.</source>
        <extracomment>Все данные, которые вы вводите, останутся строго конфиденциальными и не будут переданы или раскрыты третьим лицам</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password or SSH private key</source>
        <extracomment>Пароль или закрытый ключ SSH</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH key requirements: ED25519 and RSA keys in PEM format are supported. Paste the private key in full, including the BEGIN/END lines. If your key does not fit, create a compatible one.</source>
        <extracomment>Требования к SSH-ключу: поддерживаются ключи ED25519 и RSA в формате PEM. Вставьте закрытый ключ целиком, включая строки BEGIN/END. Если ваш ключ не подходит, создайте совместимый ключ</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing</source>
        <extracomment>Удаление</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing</source>
        <extracomment>Установка</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel removal</source>
        <extracomment>Отменить удаление</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel setup</source>
        <extracomment>Отменить установку</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usually it takes no more than 5 minutes</source>
        <extracomment>Обычно это занимает не более 5 минут</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <extracomment>Скопировать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy config string</source>
        <extracomment>Скопировать строку конфигурации</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show connection settings</source>
        <extracomment>Показать настройки подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This config is too large for a QR code. Share the file or copy the connection settings instead.</source>
        <extracomment>Эта конфигурация слишком велика для QR-кода. Поделитесь файлом или скопируйте настройки подключения.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To read the QR code in the ORVO app, tap + in the main menu → &apos;QR code&apos;</source>
        <extracomment>Для считывания QR-кода в приложении ORVO выберите + в главном меню → &apos;QR-код&apos;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full access to the server and VPN</source>
        <extracomment>Полный доступ к серверу и VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link, the QR code and the saved file contain this server&apos;s password. Whoever gets any of them can manage the server, and this access cannot be revoked from ORVO — only by changing the server&apos;s password.</source>
        <extracomment>Ссылка, QR-код и сохранённый файл содержат пароль этого сервера. Любой, кто получит что-то из них, сможет управлять сервером, и этот доступ нельзя отозвать из ORVO — только сменой пароля сервера.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We recommend that you use full access to the server only for your own additional devices.</source>
        <extracomment>Мы рекомендуем использовать полный доступ к серверу только для собственных устройств.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you share full access with other people, they can remove and add protocols and services to the server, which will cause the VPN to work incorrectly for all users. </source>
        <extracomment>Если вы поделитесь полным доступом с другими людьми, то они смогут удалять и добавлять протоколы и сервисы на сервер, что приведет к некорректной работе VPN для всех пользователей.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share full access to the server and VPN</source>
        <extracomment>Поделиться полным доступом к серверу и VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use for your own devices, or share with those you trust to manage the server.</source>
        <extracomment>Используйте для собственных устройств или передайте управление сервером тем, кому вы доверяете.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share VPN Access</source>
        <extracomment>Поделиться VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Users</source>
        <extracomment>Пользователи</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share VPN access without the ability to manage the server</source>
        <extracomment>Поделиться доступом к VPN без возможности управления сервером</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <extracomment>Имя пользователя</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New client</source>
        <extracomment>Новый клиент</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field can&apos;t be empty</source>
        <extracomment>Поле не может быть пустым</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <extracomment>Поиск</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nobody yet — a shared connection will appear here.</source>
        <extracomment>Пока никого — созданное подключение появится здесь.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing found for &quot;%1&quot;</source>
        <extracomment>Ничего не найдено по запросу «%1»</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This config is too large even for a series of QR codes. Share the file or copy the connection settings instead.</source>
        <extracomment>Эта конфигурация слишком велика даже для серии QR-кодов. Поделитесь файлом или скопируйте настройки подключения.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to update packages on the server?</source>
        <extracomment>Обновить пакеты на сервере?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update may take several minutes. ORVO services on the server may restart briefly. The server will not be rebooted.</source>
        <extracomment>Обновление может занять несколько минут. Сервисы ORVO на сервере могут кратковременно перезапуститься. Сервер не будет перезагружен.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reboot the server?</source>
        <extracomment>Перезагрузить сервер?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reboot process may take approximately 30 seconds. Are you sure you wish to proceed?</source>
        <extracomment>Перезагрузка занимает около 30 секунд. Вы уверены, что хотите продолжить?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to clear server from ORVO software?</source>
        <extracomment>Очистить сервер от протоколов и сервисов ORVO?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All users whom you shared a connection with will no longer be able to connect to it.</source>
        <extracomment>Все пользователи, с которыми вы делились подключением, больше не смогут к нему подключиться.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some updates, such as a new kernel, take effect only after a reboot. Do you want to reboot the server now?</source>
        <extracomment>Некоторые обновления, например новое ядро, вступают в силу только после перезагрузки. Перезагрузить сервер сейчас?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reboot</source>
        <extracomment>Перезагрузить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not now</source>
        <extracomment>Не сейчас</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No ORVO services found on the server</source>
        <extracomment>Сервисы ORVO на сервере не найдены</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found services: %1</source>
        <extracomment>Найдены сервисы: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update is taking longer than expected</source>
        <extracomment>Обновление идёт дольше обычного</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot reboot server during active connection</source>
        <extracomment>Невозможно перезагрузить сервер во время активного подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reboot command sent</source>
        <extracomment>Команда перезагрузки отправлена</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot clear server from ORVO software during active connection</source>
        <extracomment>Невозможно очистить сервер во время активного подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server cleared</source>
        <extracomment>Сервер очищен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the server</source>
        <extracomment>Проверка сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing the protocol</source>
        <extracomment>Удаление протокола</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <extracomment>Готово</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing Docker</source>
        <extracomment>Установка Docker</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generating keys</source>
        <extracomment>Генерация ключей</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading and starting the tunnel</source>
        <extracomment>Загрузка и запуск туннеля</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A client named &quot;%1&quot; already exists. Choose another name.</source>
        <extracomment>Клиент с именем «%1» уже есть. Выберите другое имя.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection to </source>
        <extracomment>Подключение к</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File with connection settings to </source>
        <extracomment>Файл с настройками подключения к</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ORVO config</source>
        <extracomment>Сохранить конфигурацию ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save OWG config</source>
        <extracomment>Сохранить конфигурацию OWG</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save WireGuard config</source>
        <extracomment>Сохранить конфигурацию WireGuard</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save OpenVPN config</source>
        <extracomment>Сохранить конфигурацию OpenVPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save XRay config</source>
        <extracomment>Сохранить конфигурацию XRay</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenVPN native format</source>
        <extracomment>Оригинальный формат OpenVPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WireGuard native format</source>
        <extracomment>Оригинальный формат WireGuard</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OWG native format</source>
        <extracomment>Оригинальный формат OWG</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XRay native format</source>
        <extracomment>Оригинальный формат XRay</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For the ORVO app</source>
        <extracomment>Для приложения ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accessing </source>
        <extracomment>Доступ</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File with accessing settings to </source>
        <extracomment>Файл с настройками доступа к</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config files (*%1)</source>
        <extracomment>Файлы конфигурации (*%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a copy of your own access: a second device with it will conflict with yours, and it cannot be revoked on the server. </source>
        <extracomment>Это копия вашего собственного доступа: второе устройство с ней будет мешать вашему, а отозвать её на сервере нельзя.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s ORVO software is older: it cannot create separate users for this protocol yet. Reinstall the protocol on the server — its settings and keys are kept.</source>
        <extracomment>ORVO на сервере устарела: отдельных пользователей для этого протокола она создавать пока не умеет. Переустановите протокол на сервере — настройки и ключи сохранятся.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separate users — for OWG, WireGuard, XRay, IPsec or OpenVPN — can be created only by the server&apos;s owner with the SSH password stored.</source>
        <extracomment>Отдельных пользователей — для OWG, WireGuard, XRay, IPsec или OpenVPN — может создавать только владелец сервера с сохранённым SSH-паролем.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect a server first — nothing to share yet.</source>
        <extracomment>Сначала подключите сервер — делиться пока нечем.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating a separate user on the server…</source>
        <extracomment>Создаём на сервере отдельного пользователя…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A separate user &quot;%1&quot; is created on the server. Revoke them any time in the Users tab.</source>
        <extracomment>На сервере создан отдельный пользователь «%1». Отозвать его можно в любой момент на вкладке «Пользователи».</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoking on the server…</source>
        <extracomment>Отзываем на сервере…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access revoked</source>
        <extracomment>Доступ отозван</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This user is no longer on the server — the entry is removed.</source>
        <extracomment>Этого пользователя уже нет на сервере — запись удалена.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not revoke the access on the server. %1The user stays in the list — try again.</source>
        <extracomment>Не удалось отозвать доступ на сервере. %1Пользователь остаётся в списке — попробуйте ещё раз.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separate user on the server (%1)</source>
        <extracomment>Отдельный пользователь на сервере (%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A copy of your own access — the server cannot revoke it</source>
        <extracomment>Копия вашего собственного доступа — сервер не может её отозвать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoke the config for a user - %1?</source>
        <extracomment>Отозвать конфигурацию для пользователя - %1?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user will no longer be able to connect to your server.</source>
        <extracomment>Пользователь больше не сможет подключаться к вашему серверу.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot; from the list?</source>
        <extracomment>Удалить «%1» из списка?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This was a copy of your own access. The server will keep accepting it. To stop it, remove the protocol from the server and install it again — a plain reinstall keeps the keys. Issued users — including IPsec and OpenVPN — are revoked separately from the Users list.</source>
        <extracomment>Это была копия вашего собственного доступа. Сервер продолжит её принимать. Чтобы прекратить доступ, удалите протокол с сервера и установите его заново — при простой переустановке ключи сохраняются. Выданные пользователи — включая IPsec и OpenVPN — отзываются отдельно из списка «Пользователи».</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server is not available in ORVO any more. The user stays on the server.</source>
        <extracomment>Этого сервера больше нет в ORVO. Пользователь останется на сервере.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not create the user: %1</source>
        <extracomment>Сервер не создал пользователя: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected answer from the server</source>
        <extracomment>неожиданный ответ сервера</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot manage separate users for this protocol yet. Reinstall the protocol on the server — its settings and keys are kept.</source>
        <extracomment>Сервер пока не умеет управлять отдельными пользователями для этого протокола. Переустановите протокол на сервере — настройки и ключи сохранятся.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not accept the password. Check the password and that the server allows root login with a password.</source>
        <extracomment>Сервер не принял пароль. Проверьте пароль и что на сервере разрешён вход root по паролю.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server refused the SSH connection — nothing is listening on that address/port yet. If Ubuntu was just installed, give it a minute and try again.</source>
        <extracomment>Сервер отклонил SSH-подключение — по этому адресу/порту SSH ещё не отвечает. Если Ubuntu установлена только что, подождите минуту и попробуйте снова.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server does not respond (connection timeout). Check the address and the server firewall.</source>
        <extracomment>Сервер не отвечает (таймаут подключения). Проверьте адрес и файрвол сервера.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup error: %1</source>
        <extracomment>Ошибка установки: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network error while connecting to the server.</source>
        <extracomment>Сетевая ошибка при подключении к серверу.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The SSH client exited unexpectedly (code %1).</source>
        <extracomment>SSH-клиент неожиданно завершился (код %1).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the server was lost during setup. Check that the server is reachable and try again.</source>
        <extracomment>Соединение с сервером потеряно во время установки. Проверьте, что сервер доступен, и попробуйте снова.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not verify the server key.</source>
        <extracomment>Не удалось проверить ключ сервера.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server does not respond on SSH (port %1). Check the address and port — if Ubuntu was just installed, wait a minute and try again.</source>
        <extracomment>Сервер не отвечает по SSH (порт %1). Проверьте адрес и порт — если Ubuntu установлена только что, подождите минуту и попробуйте снова.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not start the SSH client.</source>
        <extracomment>Не удалось запустить SSH-клиент.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH session went silent — the server path may have vanished.</source>
        <extracomment>SSH-сессия замолчала — путь до сервера мог исчезнуть.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not reach the server</source>
        <extracomment>Не удалось подключиться к серверу</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server key confirmed (SHA256:%1)</source>
        <extracomment>Ключ сервера подтверждён (SHA256:%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The set-up request holds a value the server must not get; nothing was sent.</source>
        <extracomment>Запрос установки содержит недопустимое значение; на сервер ничего не отправлено.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the server…</source>
        <extracomment>Проверяем сервер…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server key was not confirmed; nothing was sent to the server.</source>
        <extracomment>Ключ сервера не подтверждён; на сервер ничего не отправлено.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup cancelled.</source>
        <extracomment>Установка отменена.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An installer component is missing (plink next to orvo-gui). Please reinstall ORVO.</source>
        <extracomment>Отсутствует компонент установщика (plink рядом с orvo-gui). Переустановите ORVO.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About ORVO</source>
        <extracomment>Об ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support ORVO</source>
        <extracomment>Поддержите ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVO is built for your private and secure internet. Support the developers if you like it.</source>
        <extracomment>ORVO создан для вашего приватного и безопасного интернета. Поддержите разработчиков, если он вам нравится.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contacts</source>
        <extracomment>Контакты</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <extracomment>Сайт</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visit official website</source>
        <extracomment>Перейти на официальный сайт</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates</source>
        <extracomment>Проверить обновления</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <extracomment>Политика конфиденциальности</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The website is coming soon</source>
        <extracomment>Сайт скоро появится</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>build tag copied</source>
        <extracomment>тег сборки скопирован</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Icons: Lucide, ISC License (LICENSES/lucide-icons.txt beside the program)</source>
        <extracomment>Иконки: Lucide, лицензия ISC (LICENSES/lucide-icons.txt рядом с программой)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the apps from the list should have access via VPN</source>
        <extracomment>Только приложения из списка должны работать через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps from the list should not have access via VPN</source>
        <extracomment>Приложения из списка не должны работать через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This build keeps the list and the mode for the next connection, but routes no traffic by application: every program follows the other routing rules.</source>
        <extracomment>Эта сборка сохраняет список и режим для следующего подключения, но не направляет трафик по приложениям: все программы следуют остальным правилам маршрутизации.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App-based split tunneling</source>
        <extracomment>Раздельное туннелирование по приложениям</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>application name</source>
        <extracomment>название приложения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open executable file</source>
        <extracomment>Открыть исполняемый файл</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Executable files (*)</source>
        <extracomment>Исполняемые файлы (*)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an executable file: %1</source>
        <extracomment>Не исполняемый файл: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simple mode</source>
        <extracomment>Простой режим</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-tap connection; advanced settings are hidden</source>
        <extracomment>Подключение в одно касание; расширенные настройки скрыты</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autostart</source>
        <extracomment>Автозапуск</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the app at device boot</source>
        <extracomment>Запускать приложение при входе в систему</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-connect</source>
        <extracomment>Автоподключение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to VPN on app start</source>
        <extracomment>Подключаться к VPN при запуске приложения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start minimized</source>
        <extracomment>Запускать свёрнутым</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts the app minimized (to tray)</source>
        <extracomment>Запускает приложение свёрнутым (в трей)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <extracomment>Проверять обновления автоматически</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks for a new app version at startup</source>
        <extracomment>Проверяет новую версию при запуске</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State notifications</source>
        <extracomment>Уведомления о состоянии</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show VPN state in the tray</source>
        <extracomment>Показывать состояние VPN в трее</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <extracomment>Язык</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme</source>
        <extracomment>Тема</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging</source>
        <extracomment>Логирование</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset settings and delete all app data</source>
        <extracomment>Сбросить настройки и удалить все данные</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application</source>
        <extracomment>Приложение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all ORVO settings and delete the server config? The tunnel will be disconnected.</source>
        <extracomment>Сбросить все настройки ORVO и удалить конфиг сервера? Туннель будет отключён.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings reset. Restarting ORVO…</source>
        <extracomment>Настройки сброшены. Перезапуск ORVO…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smart failover</source>
        <extracomment>Умное переключение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS fragmentation</source>
        <extracomment>Фрагментация TLS</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split the TLS handshake to bypass DPI blocking</source>
        <extracomment>Делит TLS-рукопожатие, чтобы обойти блокировки DPI</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy-only mode</source>
        <extracomment>Только прокси</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS servers</source>
        <extracomment>DNS-серверы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When ORVO DNS is not used</source>
        <extracomment>Когда DNS ORVO не используется</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site-based split tunneling</source>
        <extracomment>Раздельное туннелирование по сайтам</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allows you to select which sites you want to access through the VPN</source>
        <extracomment>Позволяет выбрать, какие сайты открывать через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geo-routing</source>
        <extracomment>Геомаршрутизация</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local traffic of selected countries goes direct, the rest through the VPN</source>
        <extracomment>Местный трафик выбранных стран идёт напрямую, остальной — через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency and uptime of foreign services through the tunnel</source>
        <extracomment>Задержка и доступность зарубежных сервисов через туннель</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allows you to use the VPN only for certain Apps</source>
        <extracomment>Позволяет использовать VPN только для некоторых приложений</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use ORVO DNS</source>
        <extracomment>Использовать DNS ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If DNS servers are set in the settings</source>
        <extracomment>Если DNS-серверы заданы в настройках</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocks internet access without VPN</source>
        <extracomment>Блокирует доступ в интернет без VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On failure, automatically switch to another server</source>
        <extracomment>При сбое автоматически переключаться на другой сервер</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay on this server — no automatic switching</source>
        <extracomment>Оставаться на этом сервере — без автопереключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local SOCKS proxy without a system tunnel (apps use 127.0.0.1:%1)</source>
        <extracomment>Локальный SOCKS-прокси без системного туннеля (приложения используют 127.0.0.1:%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applies on the next connection</source>
        <extracomment>Применится при следующем подключении</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open address file</source>
        <extracomment>Открыть файл адресов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address files (*.json)</source>
        <extracomment>Файлы адресов (*.json)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save addresses</source>
        <extracomment>Сохранить адреса</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS Exceptions</source>
        <extracomment>Исключения DNS</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS servers listed here will remain accessible when KillSwitch is active</source>
        <extracomment>DNS-серверы из этого списка останутся доступны, когда KillSwitch активен</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv4 address</source>
        <extracomment>IPv4-адрес</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No exceptions yet — add a DNS server below.</source>
        <extracomment>Исключений пока нет — добавьте DNS-сервер ниже.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a valid IPv4 address</source>
        <extracomment>Введите корректный IPv4-адрес</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No valid IPv4 addresses in the file</source>
        <extracomment>В файле нет корректных IPv4-адресов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses imported</source>
        <extracomment>Адреса импортированы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete </source>
        <extracomment>Удалить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If set, these DNS servers are passed to the tunnel instead of the values from the config.</source>
        <extracomment>Если заданы, эти DNS-серверы передаются в туннель вместо значений из конфигурации.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary DNS</source>
        <extracomment>Основной DNS</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary DNS</source>
        <extracomment>Дополнительный DNS</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <extracomment>Восстановить по умолчанию</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings saved</source>
        <extracomment>Настройки сохранены</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russia</source>
        <extracomment>Россия</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>geoip:ru — direct without VPN</source>
        <extracomment>geoip:ru — напрямую без VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>China</source>
        <extracomment>Китай</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>geoip:cn — direct without VPN</source>
        <extracomment>geoip:cn — напрямую без VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Route local traffic directly</source>
        <extracomment>Локальный трафик напрямую</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected countries bypass the VPN</source>
        <extracomment>Выбранные страны идут в обход VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traffic to the countries below leaves through your regular connection instead of the tunnel — faster access to local services (banks, government, shopping). Everything else stays protected by the VPN. Uses the geoip database.</source>
        <extracomment>Трафик в страны ниже идёт через обычное подключение, а не через туннель — так быстрее открываются местные сервисы (банки, госуслуги, магазины). Всё остальное по-прежнему защищено VPN. Используется база geoip.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KillSwitch settings cannot be changed during an active connection</source>
        <extracomment>Настройки KillSwitch нельзя изменить во время активного подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable to ensure network traffic goes through a secure VPN tunnel, preventing accidental exposure of your IP and DNS queries if the connection drops</source>
        <extracomment>Включите, чтобы сетевой трафик шёл только через защищённый VPN-туннель и ваш IP и DNS-запросы не раскрывались случайно при обрыве соединения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft KillSwitch</source>
        <extracomment>Мягкий KillSwitch</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet access is blocked if the VPN disconnects unexpectedly</source>
        <extracomment>Доступ в интернет блокируется, если VPN неожиданно отключится</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS servers listed here will remain accessible when KillSwitch is active.</source>
        <extracomment>DNS-серверы из этого списка останутся доступны, когда KillSwitch активен.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add imported sites to existing ones</source>
        <extracomment>Добавить импортированные сайты к существующим</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace site list</source>
        <extracomment>Заменить список сайтов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save site list</source>
        <extracomment>Сохранить список сайтов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear site list</source>
        <extracomment>Очистить список сайтов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add imported addresses to existing ones</source>
        <extracomment>Добавить импортированные адреса к существующим</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace address list</source>
        <extracomment>Заменить список адресов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save address list</source>
        <extracomment>Сохранить список адресов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All read</source>
        <extracomment>Все прочитаны</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to ORVO</source>
        <extracomment>Добро пожаловать в ORVO</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVO is your personal VPN. This feed will carry release notes and service announcements.

Thank you for being with us!</source>
        <extracomment>ORVO — ваш личный VPN. В этой ленте будут появляться заметки о новых версиях и объявления сервиса.

Спасибо, что вы с нами!</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No news yet</source>
        <extracomment>Новостей пока нет</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News &amp; Notifications</source>
        <extracomment>Новости и уведомления</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n непрочитанное</numerusform>
            <numerusform>%n непрочитанных</numerusform>
            <numerusform>%n непрочитанных</numerusform>
        </translation>
    </message>
    <message>
        <source>The file could not be saved</source>
        <extracomment>Не удалось сохранить файл</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed servers and protocols</source>
        <extracomment>Установленные серверы и протоколы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS, split tunneling, KillSwitch</source>
        <extracomment>DNS, раздельное туннелирование, KillSwitch</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autostart, updates, logging</source>
        <extracomment>Автозапуск, обновления, логирование</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <extracomment>Резервная копия</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save and restore configuration</source>
        <extracomment>Сохранение и восстановление настроек</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News</source>
        <extracomment>Новости</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version, contacts, support</source>
        <extracomment>Версия, контакты, поддержка</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the app</source>
        <extracomment>Закрыть приложение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a domain, IP or CIDR</source>
        <extracomment>Введите домен, IP или CIDR</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site list is full: 256 entries at most</source>
        <extracomment>Список сайтов заполнен: не больше 256 записей</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sites file is not a JSON array</source>
        <extracomment>Файл сайтов не является JSON-массивом</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No domain, IP or CIDR in the file</source>
        <extracomment>В файле нет доменов, IP или CIDR</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries skipped (not a domain, IP or CIDR, or past 256): %1</source>
        <extracomment>Пропущено записей (не домен, IP или CIDR либо сверх 256): %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This action cannot be undone.</source>
        <extracomment>Это действие нельзя отменить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear site list?</source>
        <extracomment>Очистить список сайтов?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All sites will be removed from list.</source>
        <extracomment>Все сайты будут удалены из списка.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sites file</source>
        <extracomment>Открыть файл сайтов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sites files (*.json)</source>
        <extracomment>Файлы сайтов (*.json)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save sites</source>
        <extracomment>Сохранить сайты</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the sites listed here will be accessed through the VPN. KillSwitch is relaxed while connected.</source>
        <extracomment>Только сайты из этого списка будут открываться через VPN. Пока подключение активно, KillSwitch ослаблен.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses from the list should not be accessed via VPN</source>
        <extracomment>Адреса из списка не должны открываться через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Via VPN</source>
        <extracomment>Через VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directly</source>
        <extracomment>Напрямую</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>website or IP</source>
        <extracomment>сайт или IP</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on</source>
        <extracomment>включено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split tunneling </source>
        <extracomment>Раздельное туннелирование</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split tunneling</source>
        <extracomment>Раздельное туннелирование</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allows you to connect to some sites or applications through a VPN connection and bypass others</source>
        <extracomment>Позволяет подключаться к одним сайтам или приложениям через VPN, а к другим — в обход него</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <extracomment>Включено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <extracomment>Отключено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot change split tunneling settings during active connection</source>
        <extracomment>Невозможно изменить настройки раздельного туннелирования во время активного соединения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follows the desktop&apos;s app theme</source>
        <extracomment>Следует теме приложений рабочего стола</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all logs?</source>
        <extracomment>Очистить все логи?</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App and tunnel logs will be deleted from the device and can&apos;t be restored</source>
        <extracomment>Логи приложения и туннеля будут удалены с устройства и не могут быть восстановлены</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Очистить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the app log cannot be emptied (%1)</source>
        <extracomment>лог приложения не очищается (%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the app log still holds %1 bytes</source>
        <extracomment>в логе приложения осталось байт: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service cannot be reached to clear the tunnel log (%1)</source>
        <extracomment>служба недоступна, лог туннеля не очищен (%1)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service did not clear the tunnel log</source>
        <extracomment>служба не очистила лог туннеля</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs have been cleaned up</source>
        <extracomment>Логи очищены</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs were not cleared: %1</source>
        <extracomment>Логи не очищены: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs file saved</source>
        <extracomment>Файл логов сохранён</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save logs. Try again later</source>
        <extracomment>Не удалось сохранить логи. Попробуйте позже</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs files (*.log)</source>
        <extracomment>Файлы логов (*.log)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archive files (*.zip)</source>
        <extracomment>Файлы архивов (*.zip)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection events</source>
        <extracomment>События подключения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App events</source>
        <extracomment>События приложения</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tunnel</source>
        <extracomment>Туннель</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No logs yet</source>
        <extracomment>Логов пока нет</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording turns off after 14 days and the recorded app log is deleted</source>
        <extracomment>Через 14 дней запись выключится, а записанный лог приложения удалится</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <extracomment>Показать</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Выход</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing XRay on the server. Enter the SSH password to continue.</source>
        <extracomment>Устанавливаем XRay на сервере. Введите пароль SSH, чтобы продолжить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing WireGuard on the server. Enter the SSH password to continue.</source>
        <extracomment>Устанавливаем WireGuard на сервере. Введите пароль SSH, чтобы продолжить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing OpenVPN on the server. Enter the SSH password to continue.</source>
        <extracomment>Устанавливаем OpenVPN на сервере. Введите пароль SSH, чтобы продолжить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing IPsec on the server. Enter the SSH password to continue.</source>
        <extracomment>Устанавливаем IPsec на сервере. Введите пароль SSH, чтобы продолжить.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing the protocol from the server…</source>
        <extracomment>Удаляем протокол с сервера…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You will need the server access data. Enter the server IP address and the password.</source>
        <extracomment>Понадобятся данные для доступа к серверу. Введите IP-адрес сервера и пароль</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Обновить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <extracomment>Лог</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs help support figure out what&apos;s wrong</source>
        <extracomment>Логи помогают поддержке разобраться, если что-то работает не так</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record logs</source>
        <extracomment>Запись логов</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs</source>
        <extracomment>Логи</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all logs</source>
        <extracomment>Сохранить все логи</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.zip archive with both logs</source>
        <extracomment>Архив .zip с обоими журналами</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all logs</source>
        <extracomment>Очистить все логи</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading ORVO %1</source>
        <extracomment>Скачиваем ORVO %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting the installer…</source>
        <extracomment>Запускаем установщик…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1 · %2 · not built yet</source>
        <extracomment>Страница %1 · %2 · ещё не готова</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update check failed — try again later</source>
        <extracomment>Не удалось проверить обновления — попробуйте позже</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update download failed</source>
        <extracomment>Не удалось скачать обновление</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <extracomment>Проверяем обновления…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have the latest version of ORVO VPN</source>
        <extracomment>У вас последняя версия ORVO VPN</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <extracomment>Скачиваем обновление…</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update failed integrity check — discarded</source>
        <extracomment>Обновление не прошло проверку целостности — отклонено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save the update</source>
        <extracomment>Не удалось сохранить обновление</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update installer did not start</source>
        <extracomment>Установщик обновления не запустился</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <extracomment>Доступно обновление: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new version of ORVO is ready to install.</source>
        <extracomment>Готова к установке новая версия ORVO.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download and install</source>
        <extracomment>Скачать и установить</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <extracomment>Позже</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting</source>
        <extracomment>Подключение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <extracomment>Отключение</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build tag</source>
        <extracomment>Тег сборки</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <extracomment>Да</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <extracomment>Нет</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server is not in the list</source>
        <extracomment>Этого сервера нет в списке</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a backup; nothing was changed</source>
        <extracomment>Это не резервная копия; ничего не изменено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose UDP or TCP and a port from 1 to 65535</source>
        <extracomment>Выберите UDP или TCP и порт от 1 до 65535</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a client setting: %1</source>
        <extracomment>Это не настройка клиента: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an on/off setting: %1</source>
        <extracomment>Это не переключатель: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sites imported</source>
        <extracomment>Сайты импортированы</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown language: %1</source>
        <extracomment>Неизвестный язык: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These settings were not restored, their values are not valid: %1</source>
        <extracomment>Эти настройки не восстановлены, их значения недопустимы: %1</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is larger than 64 MiB and was not read; nothing was changed</source>
        <extracomment>Файл больше 64 МиБ и не был прочитан; ничего не изменено</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the first %1 servers were added</source>
        <extracomment>Добавлены только первые %1 серверов</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
